#include "framework/msgbox.h"

#include "framework/application.h"
#include "framework/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QAbstractButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace fw {

namespace {

int g_boxes = 0;

void fill(QMessageBox& box, const QString& text) {
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setWindowTitle(QStringLiteral("Quorril"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
}

// The box in the frame's area: a modal dialog frame, so it opens centred above the other windows,
// with its title and a close box, nothing to minimise or maximise.
class BoxWindow : public Window {
public:
    explicit BoxWindow(const QString& text) : box_(new QMessageBox(this)) {
        setWindowTitle(QStringLiteral("Quorril"));
        SetWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        box_->setWindowFlags(Qt::Widget);
        fill(*box_, text);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(box_);
        box_->installEventFilter(this);
    }
    QMessageBox& Box() const { return *box_; }
    void SetLoop(QEventLoop* loop) { loop_ = loop; }
    // Answered, closed by its close box, or by the quit: the waiting ends.
    void Event_Close() override {
        if (loop_) loop_->quit();
    }

protected:
    // The box answers Return by its default button wherever the keys are inside it. Qt's dialog
    // keeps a default button only in a window of its own: in the area's frame, the button stops
    // being the default once it loses the keys (a click on the box's text takes them), and the
    // dialog then takes a Return that the text leaves without answering.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == box_ && e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            QPushButton* answer = box_->defaultButton();
            if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && answer && answer->isVisible() && answer->isEnabled()) {
                answer->click();
                return true;
            }
        }
        return Window::eventFilter(o, e);
    }

private:
    QMessageBox* box_;
    QPointer<QEventLoop> loop_;
};

// While the box waits, the user's input reaches the box alone; timers and sockets go on.
class Modality : public QObject {
public:
    explicit Modality(Window& box) : box_(&box.Host()) {
        outer_ = detail::SetModal(&box);
        // A menu left open beneath would hold the pointer and keys that no longer reach it.
        for (int k = 0; k < 16 && QApplication::activePopupWidget(); ++k) QApplication::activePopupWidget()->close();
        qApp->installEventFilter(this);
    }
    ~Modality() override {
        qApp->removeEventFilter(this);
        detail::SetModal(outer_);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
            // A menu or tooltip that comes up meanwhile is one the box's own controls and frame
            // opened (the input that would open another is held back): it answers the user.
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
                shown_.emplace_back(w);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            break;
        case QEvent::Shortcut:
            // Menu keys (Fermer, Quitter, ...) wait for the answer; the box binds none.
            return true;
        default:
            return false;
        }
        if (!box_) return false;
        if (auto* w = qobject_cast<QWidget*>(o)) return !reachable(w);
        if (!o->isWindowType()) return false;
        // An open menu has the pointer and the keys wherever they are: a click beside it or
        // Escape closes it, and the click goes no further.
        if (shownHere(static_cast<QWindow*>(o))) return false;
        // Stopped at the frame's window already, before a click there moves the keyboard focus.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            QWidget* popup = QApplication::activePopupWidget();
            return !reachable(popup ? popup : QApplication::focusWidget());
        }
        if (auto* m = dynamic_cast<QSinglePointEvent*>(e)) return !reachable(QApplication::widgetAt(m->globalPosition().toPoint()));
        return true;
    }

private:
    // Every waiting box has a filter, asked from the newest: each lets through what reaches the
    // innermost box, the one being answered, so that a box over a box can be answered.
    bool inBox(const QWidget* w) const {
        const Window* innermost = detail::Modal();
        const QWidget* box = innermost ? &innermost->Host() : box_.data();
        return w && box && (w == box || box->isAncestorOf(w));
    }
    bool reachable(const QWidget* w) const {
        if (inBox(w)) return true;
        const QWidget* top = w ? w->window() : nullptr;
        return top && std::any_of(shown_.begin(), shown_.end(), [top](const QPointer<QWidget>& p) { return p == top; });
    }
    bool shownHere(const QWindow* window) const {
        return std::any_of(shown_.begin(), shown_.end(), [window](const QPointer<QWidget>& p) { return p && p->windowHandle() == window; });
    }
    QPointer<QWidget> box_;
    QPointer<Window> outer_;
    std::vector<QPointer<QWidget>> shown_;
};

}  // namespace

void MsgBox(const QString& text) {
    ++g_boxes;
    if (!Application::Current()) {
        // Without the program's frame (a plug-in loaded by a tool): a window of its own.
        QMessageBox box;
        fill(box, text);
        box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        return;
    }
    QPointer<BoxWindow> w = new BoxWindow(text);
    QEventLoop loop;
    w->SetLoop(&loop);
    QObject::connect(&w->Box(), &QDialog::finished, &loop, &QEventLoop::quit);
    w->RunOpen();
    if (QAbstractButton* ok = w->Box().button(QMessageBox::Ok)) ok->setFocus(Qt::ActiveWindowFocusReason);
    {
        Modality modal(*w);
        if (!w->IsClosed()) loop.exec(QEventLoop::DialogExec);
    }
    if (w) w->Close();
}

int MsgBoxCount() { return g_boxes; }

bool MsgBoxWaiting() { return detail::Modal() != nullptr; }

}  // namespace fw
