#include "framework/subwindow.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace fw::detail {

// While the keyboard moves or sizes the frame, every key the program gets is the move's: the
// arrows step it, Return and Escape end it, the others do nothing, as the window under the move
// or the menus' shortcuts would act on keys the user meant for the move. A press anywhere, the
// frame going off screen, another window becoming active or the program losing the keyboard
// ends it too.
class SubWindow::KeyboardMode : public QObject {
public:
    KeyboardMode(SubWindow& sub, KeyOperation op) : QObject(&sub), sub_(sub), op_(op) {
        qApp->installEventFilter(this);
        if (QMdiArea* area = sub.mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* now) {
                if (now != &sub_) end();
            });
        QGuiApplication::setOverrideCursor(op == KeyOperation::Move ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
    }
    ~KeyboardMode() override { QGuiApplication::restoreOverrideCursor(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (ended_) return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the move's own key: no shortcut runs, and the key comes as a press.
            e->accept();
            return true;
        case QEvent::KeyPress:
            if (!sub_.keyboardStep(*static_cast<QKeyEvent*>(e), op_)) end();
            return true;
        case QEvent::KeyRelease:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            end();
            break;
        case QEvent::Hide:
            if (o == &sub_) end();
            break;
        case QEvent::WindowDeactivate:
            if (o == sub_.window()) end();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The mode goes once the event that ended it has been handled.
    void end() {
        ended_ = true;
        QMetaObject::invokeMethod(&sub_, [s = &sub_, self = QPointer<QObject>(this)] {
            if (self && s->keyboardMode_ == self) s->endKeyboardOperation();
        }, Qt::QueuedConnection);
    }

    SubWindow& sub_;
    const KeyOperation op_;
    bool ended_ = false;
};

SubWindow::SubWindow(bool panel)
    : QMdiSubWindow(nullptr, panel ? Qt::SubWindow | Qt::FramelessWindowHint : Qt::SubWindow), panel_(panel) {
    if (panel_) return;
    takeKeyboardOperations();
    // Qt clears the content's focus child when another window becomes active: the frame keeps
    // its own note of where the keys were.
    focusNote_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const QWidget* content = widget();
        if (now && content && (now == content || content->isAncestorOf(now))) lastFocus_ = now;
    });
}

SubWindow::~SubWindow() {
    // The content still goes after this, and its controls hand the keyboard on as they go.
    QObject::disconnect(focusNote_);
    endKeyboardOperation();
}

// Qt's own keyboard move and size follow the pointer: it puts the pointer on the frame, and each
// key moves the pointer by a step and the frame to where the pointer then is. Under a window
// manager the pointer's moves come back late, or the hand moves it too, so a key moved the frame
// a step too far, sideways or not at all; and as its keys resize by the operation the pointer
// last chose, they could resize even a frame of fixed size. The frame takes the keys itself and
// leaves the pointer where the hand put it.
void SubWindow::takeKeyboardOperations() {
    QMenu* menu = systemMenu();
    if (!menu) return;
    // Qt's menu starts both operations through the same private slot, « Déplacer » first.
    std::vector<QAction*> entries;
    for (QAction* a : menu->actions())
        if (QObject::disconnect(a, nullptr, this, SLOT(_q_enterInteractiveMode()))) entries.push_back(a);
    if (entries.size() != 2) {
        for (QAction* a : entries) QObject::connect(a, SIGNAL(triggered(bool)), this, SLOT(_q_enterInteractiveMode()));
        qWarning("fw: this Qt's system menu has no keyboard move and size entries as expected; Qt keeps them");
        return;
    }
    connect(entries[0], &QAction::triggered, this, [this] { startKeyboardOperation(KeyOperation::Move); });
    connect(entries[1], &QAction::triggered, this, [this] { startKeyboardOperation(KeyOperation::Size); });
}

void SubWindow::startKeyboardOperation(KeyOperation op) {
    endKeyboardOperation();
    // A frame of fixed size has no « Taille »; a maximised one neither moves nor changes size.
    if (!isVisible() || isMaximized() || (op == KeyOperation::Size && (windowFlags() & Qt::MSWindowsFixedSizeDialogHint))) return;
    keyboardMode_ = new KeyboardMode(*this, op);
}

void SubWindow::endKeyboardOperation() {
    delete keyboardMode_;
    keyboardMode_ = nullptr;
}

bool SubWindow::keyboardStep(const QKeyEvent& key, KeyOperation op) {
    const int step = (key.modifiers() & Qt::ShiftModifier) ? keyboardPageStep() : keyboardSingleStep();
    QPoint by;
    switch (key.key()) {
    case Qt::Key_Left: by = {-step, 0}; break;
    case Qt::Key_Right: by = {step, 0}; break;
    case Qt::Key_Up: by = {0, -step}; break;
    case Qt::Key_Down: by = {0, step}; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        return true;
    }
    if (op == KeyOperation::Move) {
        const QRect before = geometry();
        move(pos() + by);
        keepTitleBarInReach(before);
    } else {
        resize((size() + QSize(by.x(), by.y())).expandedTo(minimumSizeHint()).expandedTo(minimumSize()).boundedTo(maximumSize()));
    }
    return true;
}

void SubWindow::showEvent(QShowEvent* e) {
    if (panel_) {
        QWidget::showEvent(e);
    } else {
        QMdiSubWindow::showEvent(e);
    }
    // The area sizes its scroll bars as a frame moves, but a frame's moves while it is off screen
    // reach it before the frame is on screen again, when it counts for nothing: a frame that comes
    // back (or first comes) partly out of view would show without the bars that reach the rest.
    UpdateAreaScrollBars(*this);
}

// The frame takes the keyboard itself on a click on a part of the window that takes none (its
// title bar, its edges, the board, an empty spot), and when its title-bar menu closes. The
// keyboard goes back to the window's control that had it last (« OK » of the message box, a
// field), so that a click on the title bar, its menu or a move leaves the keys where they were,
// also when the program made another window active meanwhile; to the window itself when none
// had it, which has its own key handling (Return, Escape, typed keys).
void SubWindow::focusInEvent(QFocusEvent* e) {
    QMdiSubWindow::focusInEvent(e);
    if (panel_ || QApplication::focusWidget() != this) return;
    if (QWidget* last = lastFocus()) last->setFocus(e->reason());
}

QWidget* SubWindow::lastFocus() const {
    QWidget* content = widget();
    if (!content) return nullptr;
    const auto takes = [content](const QWidget* w) {
        return w && (w == content || content->isAncestorOf(w)) && w->isVisible() && w->isEnabled();
    };
    // The content's focus child, while it has one; the frame's own note once Qt cleared it.
    if (QWidget* child = content->focusWidget(); takes(child)) return child;
    if (takes(lastFocus_)) return lastFocus_;
    return content;
}

// The frame presses the box it last saw the pointer over, and it stops looking while a drag
// moves the window: the first click on a box after a drag, or after the pointer jumped there,
// pressed nothing. It is shown where the pointer is first.
void SubWindow::mousePressEvent(QMouseEvent* e) {
    if (!panel_ && e->button() == Qt::LeftButton) {
        QMouseEvent hover(QEvent::MouseMove, e->position(), e->scenePosition(), e->globalPosition(), Qt::NoButton, Qt::NoButton,
                          e->modifiers(), e->pointingDevice());
        QMdiSubWindow::mouseMoveEvent(&hover);
    }
    QMdiSubWindow::mousePressEvent(e);
}

void SubWindow::mouseMoveEvent(QMouseEvent* e) {
    const QRect before = geometry();
    QMdiSubWindow::mouseMoveEvent(e);
    keepTitleBarInReach(before);
}

void SubWindow::keyPressEvent(QKeyEvent* e) {
    const QRect before = geometry();
    QMdiSubWindow::keyPressEvent(e);
    keepTitleBarInReach(before);
}

// A moved frame follows the pointer anywhere, past the area's edges, and with its title bar
// goes the user's only hold on it (the area's scroll bars aside). As a desktop keeps a dragged
// window's title bar on the screen, the area keeps it in its view: the whole height of the
// title bar, and enough of its length to take hold of it again and to see the title or the boxes.
void SubWindow::keepTitleBarInReach(const QRect& before) {
    if (panel_ || geometry() == before || size() != before.size()) return;  // not moved, or resized
    const QWidget* view = parentWidget();
    if (!view) return;
    constexpr int kReach = 80;
    const int reach = std::min(kReach, width());
    // A frame that sticks out sideways brings the area's horizontal scroll bar up over the
    // view's bottom: the title bar stays above where it comes.
    int bottom = view->height();
    if (const QMdiArea* area = mdiArea(); area && !area->horizontalScrollBar()->isVisible())
        bottom -= area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area->horizontalScrollBar());
    const int x = std::clamp(this->x(), reach - width(), std::max(reach - width(), view->width() - reach));
    const int y = std::clamp(this->y(), 0, std::max(0, bottom - contentsMargins().top()));
    if (x != this->x() || y != this->y()) move(x, y);
}

namespace {

// The frames drawn as the base style draws them (SetStockFrameDrawing).
bool stockDrawing = false;

// Whether the repaint under way reaches r (the widget's coordinates): a widget's painter is held
// to the region its paint event asks for by the engine's system clip, in device pixels.
bool Reaches(const QPainter& p, const QRect& r) {
    const QPaintEngine* engine = p.paintEngine();
    const QRegion system = engine ? engine->systemClip() : QRegion();
    if (!system.isEmpty() && !system.intersects(p.deviceTransform().mapRect(QRectF(r)).toAlignedRect())) return false;
    return !p.hasClipping() || p.clipRegion().intersects(r);
}

// Whether a painter's device transform only scales, alike both ways, and moves: how Qt paints a
// widget at any density. Such a painter puts a logical coordinate x on the device at
// dx + ratio * x, and a widget there covers the device pixels between its edges rounded to whole
// pixels.
bool PlainScale(const QTransform& device) {
    return device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() == device.m11();
}
int DeviceX(const QTransform& device, qreal x) { return qRound(device.dx() + device.m11() * x); }
int DeviceY(const QTransform& device, qreal y) { return qRound(device.dy() + device.m22() * y); }
// The device pixels the logical pixels of r cover, under a PlainScale painter.
QRect DevicePixels(const QTransform& device, const QRect& r) {
    return QRect(QPoint(DeviceX(device, r.left()), DeviceY(device, r.top())),
                 QPoint(DeviceX(device, r.right() + 1) - 1, DeviceY(device, r.bottom() + 1) - 1));
}

// Fills the device pixels of r (device coordinates) under a PlainScale painter.
void FillDevicePixels(QPainter& p, const QTransform& device, const QRect& r, const QColor& colour) {
    if (r.isEmpty()) return;
    const qreal ratio = device.m11();
    p.fillRect(QRectF((r.x() - device.dx()) / ratio, (r.y() - device.dy()) / ratio, r.width() / ratio, r.height() / ratio), colour);
}

// The sub-window a widget belongs to (itself, or the one holding it); null for none.
const QMdiSubWindow* SubWindowOf(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// Sub-window borders one pixel thinner than the style's: a window whose content stands at
// left 3 (the game window) keeps its whole frame inside the area, so the area has nothing to
// scroll to at its edge.
// And no shape cut out of a frame: the style rounds the title bar by leaving a few corner pixels
// out of it, where the window beneath showed through and took the press, so that a drag the user
// began on the frame they saw resized or raised one they saw only as those pixels. The frame
// draws its whole rectangle and takes every press in it, as a desktop's windows do: its title bar
// has square top corners, drawn in the bar's own colours.
// At any density the frame's outermost device pixels are its outline, and a press on one of them
// is the frame's (eventFilter), as a press beside them is what lies beneath.
class FrameStyle : public QProxyStyle {
public:
    FrameStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) { qApp->installEventFilter(this); }
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        const int v = QProxyStyle::pixelMetric(m, o, w);
        return m == PM_MdiSubWindowFrameWidth ? std::min(v, 3) : v;
    }
    int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
        return h == SH_WindowFrame_Mask ? 0 : QProxyStyle::styleHint(h, o, w, r);
    }
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p, const QWidget* w) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(o);
        if (stockDrawing || cc != CC_TitleBar || !bar || !qobject_cast<const QMdiSubWindow*>(w)) {
            QProxyStyle::drawComplexControl(cc, o, p, w);
            return;
        }
        drawTitleBar(*bar, p, w);
    }
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(o);
        if (stockDrawing || pe != PE_FrameWindow || !frame || !qobject_cast<const QMdiSubWindow*>(w) || !drawBorder(*frame, p, w))
            QProxyStyle::drawPrimitive(pe, o, p, w);
    }

    // At a density other than 1 the pointer's place falls between logical pixels, and Qt gives a
    // press to the widget at one of those around it (Qt 6.4 rounds the place to the nearest, Qt 6.8
    // asks which widget holds the place itself), while a widget paints the device pixels between
    // its edges rounded to whole pixels: the device pixel beside an edge may be painted by one
    // widget and pressed on another. At 2x the frame's last device column and row went to the
    // window beneath, and the column and row just outside its left and top edges to the frame. A
    // press, or the pointer's hover, where a frame's edge lies among the logical pixels around the
    // pointer goes to the logical pixel that paints the device pixel under it.
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return false;
        }
        if (redirecting_ || !o->isWindowType()) return false;
        auto* const mouse = static_cast<QMouseEvent*>(e);
        auto* const window = static_cast<QWindow*>(o);
        const qreal ratio = window->devicePixelRatio();
        // A drag's moves go to the widget that took its press, wherever they are.
        if (ratio == 1 || (e->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton) || QApplication::activePopupWidget())
            return false;
        // The device pixel under the pointer, and the logical pixel whose span on the device holds it.
        const QPointF at = mouse->position();
        const qreal pixelX = std::floor(at.x() * ratio + 1e-6), pixelY = std::floor(at.y() * ratio + 1e-6);
        const QPoint painted(int(std::ceil((pixelX + 0.5) / ratio - 1)), int(std::ceil((pixelY + 0.5) / ratio - 1)));
        if (QPointF(painted) == at) return false;
        QWidget* top = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowHandle() == window) top = t;
        if (!top) return false;
        const QMdiSubWindow* const seen = SubWindowOf(top->childAt(painted));
        bool frame = seen && seen->style() == this, apart = false;
        for (const qreal x : {std::floor(at.x()), std::ceil(at.x())})
            for (const qreal y : {std::floor(at.y()), std::ceil(at.y())}) {
                const QMdiSubWindow* const around = SubWindowOf(top->childAt(QPoint(int(x), int(y))));
                apart = apart || around != seen;
                frame = frame || (around && around->style() == this);
            }
        if (!apart || !frame) return false;
        const QPointF by = QPointF(painted) - at;
        QMouseEvent moved(e->type(), QPointF(painted), mouse->scenePosition() + by, mouse->globalPosition() + by, mouse->button(),
                          mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        moved.setTimestamp(mouse->timestamp());
        redirecting_ = true;
        QCoreApplication::sendEvent(window, &moved);
        redirecting_ = false;
        e->setAccepted(moved.isAccepted());
        return true;
    }

private:
    // The style rounds a top corner within this many pixels.
    static constexpr int kRound = 5;

    // What a title bar's look takes from its option: a bar like another draws alike.
    struct BarKey {
        int state, titleBarState, height;
        qint64 palette;
        auto operator<=>(const BarKey&) const = default;
    };
    // A top corner drawn square for a bar of that look, at a density and at a place between
    // device pixels (its fraction of a pixel, in 1/256); narrow is a narrow bar's width, whose far
    // end reaches into the corner.
    struct CornerKey {
        BarKey bar;
        bool left;
        qreal ratio;
        int fractionX, fractionY, narrow;
        auto operator<=>(const CornerKey&) const = default;
    };
    // Kept across repaints; a few of each at once (the frames active and not, at one or two
    // densities), emptied should many come.
    static constexpr size_t kCacheSize = 64;

    // What a border's look takes from its option.
    struct BorderKey {
        int state, lineWidth;
        qint64 palette;
        auto operator<=>(const BorderKey&) const = default;
    };
    // A border as the base style draws it at the scale of 1, around a square just large enough
    // for it (twice its width and a pixel), in rectangles of one colour; its pixels not drawn are
    // left out.
    struct Border {
        struct Run {
            QRect pixels;
            QColor colour;
        };
        std::vector<Run> runs;
    };

    // The border drawn as the base style draws it at the scale of 1, stretched to the frame by its
    // middle row and column, each of its pixels on the device pixels that its logical pixel covers
    // on the screen: at any density the border's lines keep their order, each takes a device pixel
    // at least, and the frame's outermost device pixels, its last column and row among them, are
    // its outline. (The style strokes its lines across the logical pixels' edges: at 2x that left
    // the last device column and row to the frame's background, and at some fractional densities
    // it drops a line.) Nothing is drawn when the repaint misses the border.
    bool drawBorder(const QStyleOptionFrame& frame, QPainter* p, const QWidget* w) const {
        const QTransform& device = p->deviceTransform();
        const int width = std::max(1, frame.lineWidth), n = 2 * width + 1;
        const QRect r = frame.rect;
        if (!PlainScale(device) || r.width() < n || r.height() < n) return false;
        const QRect sides[] = {QRect(r.left(), r.top(), r.width(), width), QRect(r.left(), r.bottom() - width + 1, r.width(), width),
                               QRect(r.left(), r.top(), width, r.height()), QRect(r.right() - width + 1, r.top(), width, r.height())};
        if (std::none_of(std::begin(sides), std::end(sides), [&](const QRect& side) { return Reaches(*p, side); })) return true;
        const BorderKey key{int(frame.state & (State_Active | State_Enabled)), width, frame.palette.cacheKey()};
        // The edge before the drawing's pixel e (or after its last), on the frame.
        const auto x = [&](int e) { return e <= width ? r.left() + e : r.right() + 1 - (n - e); };
        const auto y = [&](int e) { return e <= width ? r.top() + e : r.bottom() + 1 - (n - e); };
        for (const Border::Run& run : borderFor(key, frame, w).runs) {
            const QRect& drawn = run.pixels;
            const QRect onFrame(QPoint(x(drawn.left()), y(drawn.top())), QPoint(x(drawn.right() + 1) - 1, y(drawn.bottom() + 1) - 1));
            FillDevicePixels(*p, device, DevicePixels(device, onFrame), run.colour);
        }
        return true;
    }

    const Border& borderFor(const BorderKey& key, QStyleOptionFrame frame, const QWidget* w) const {
        if (const auto found = borders_.find(key); found != borders_.end()) return found->second;
        if (borders_.size() >= kCacheSize) borders_.clear();
        const int n = 2 * key.lineWidth + 1;
        frame.rect = QRect(0, 0, n, n);
        QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QProxyStyle::drawPrimitive(PE_FrameWindow, &frame, &painter, w);
        painter.end();
        Border border;
        for (int y = 0; y < n; ++y) {
            for (int x = 0, end = 0; x < n; x = end) {
                const QRgb pixel = image.pixel(x, y);
                for (end = x + 1; end < n && image.pixel(end, y) == pixel;) ++end;
                if (qAlpha(pixel) == 0) continue;
                // A run of a row right under one just like it lengthens that one.
                const QColor colour = image.pixelColor(x, y);
                const auto above = std::find_if(border.runs.begin(), border.runs.end(), [&](const Border::Run& run) {
                    return run.pixels.bottom() == y - 1 && run.pixels.left() == x && run.pixels.right() == end - 1 && run.colour == colour;
                });
                if (above != border.runs.end()) {
                    above->pixels.setBottom(y);
                } else {
                    border.runs.push_back({QRect(x, y, end - x, 1), colour});
                }
            }
        }
        return borders_.emplace(key, std::move(border)).first->second;
    }

    // The bar's sides are laid on its edge's colour, so that the frame's background never shows
    // where the style leaves a pixel unpainted beside its side lines, at some densities; its top
    // corners, which the style rounds, are then drawn square (paintCorner). The bar is drawn once,
    // and not at all when the repaint leaves it out (a repaint of the window's content beneath it);
    // the edge's colour and the square corners are kept from one repaint to the next.
    void drawTitleBar(const QStyleOptionTitleBar& bar, QPainter* p, const QWidget* w) const {
        const QRect r = bar.rect;
        if (r.isEmpty() || !Reaches(*p, r)) return;
        QStyleOptionTitleBar plain = bar;
        plain.text.clear();
        plain.subControls = SC_TitleBarLabel;
        plain.activeSubControls = SC_None;
        const BarKey key{int(bar.state & (State_Active | State_Enabled)), bar.titleBarState, r.height(), bar.palette.cacheKey()};
        const QColor edge = edgeColour(key, plain, w);
        const QTransform& device = p->deviceTransform();
        const bool plainScale = PlainScale(device);
        // Each side's logical column, on the device pixels it covers: at 2x the style's side line
        // leaves the bar's second device column and its last to the background.
        if (plainScale) {
            for (const int x : {r.left(), r.right()})
                FillDevicePixels(*p, device, DevicePixels(device, QRect(x, r.top(), 1, r.height())), edge);
        } else {
            p->fillRect(QRect(r.left(), r.top(), 1, r.height()), edge);
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), edge);
        }
        QProxyStyle::drawComplexControl(CC_TitleBar, &bar, p, w);
        for (const bool left : {true, false}) {
            // Painted aside at the same density and the same place between device pixels as here,
            // a corner puts the very pixels on the screen that painting it here would.
            const QRectF box = cornerBox(r, left);
            const QRectF onDevice = device.mapRect(box);
            const QPoint origin(int(std::floor(onDevice.left())), int(std::floor(onDevice.top())));
            const qreal ratio = device.m11();
            if (!plainScale) {
                paintCorner(*p, plain, r, left, edge, w);
                continue;
            }
            const CornerKey cornerKey{key, left, ratio, int((onDevice.left() - origin.x()) * 256), int((onDevice.top() - origin.y()) * 256),
                                      r.width() < 4 * kRound ? r.width() : 0};
            const QImage& corner = cornerFor(cornerKey, plain, r, left, edge, device, onDevice, origin, w);
            p->drawImage(QPointF((origin.x() - device.dx()) / ratio, (origin.y() - device.dy()) / ratio), corner);
        }
        // Where the bar's top falls between two device pixels, the style's top line may fall
        // outside the frame's first row, which then shows the light line beneath it: the first
        // row is the edge's.
        if (const qreal top = device.dy() + device.m22() * r.top(); plainScale && top != std::floor(top)) {
            QRect row = DevicePixels(device, r);
            row.setHeight(1);
            FillDevicePixels(*p, device, row, edge);
        }
    }

    // Where a top corner's drawing lies: the bar's side with its line, and the rounding inside.
    static QRectF cornerBox(const QRect& r, bool left) {
        const int side = left ? r.left() : r.right();
        return QRectF(left ? side - 1 : side - kRound - 1, r.top() - 1, kRound + 3, kRound + 2);
    }

    // A top corner drawn square: its inside as the bar would go on past the frame's side (top
    // edge, light line and fill straight), and the side's line up to the top. The corner is drawn
    // again in its two top rows, to a pixel past the rounding (where the light line under the top
    // edge starts, at some densities), and beside the side further down, short of the title-bar
    // menu's icon and the boxes.
    void paintCorner(QPainter& p, QStyleOptionTitleBar plain, const QRect& r, bool left, const QColor& edge, const QWidget* w) const {
        const int side = left ? r.left() : r.right();
        const auto inside = [&](int width, int height) {
            return QRect(left ? side + 1 : side - width, r.top(), width, std::min(height, r.height()));
        };
        p.save();
        p.setClipRegion(QRegion(inside(kRound + 1, 2)) + QRegion(inside(3, kRound)), Qt::IntersectClip);
        plain.rect = left ? r.adjusted(-4 * kRound, 0, 0, 0) : r.adjusted(0, 0, 4 * kRound, 0);
        QProxyStyle::drawComplexControl(CC_TitleBar, &plain, &p, w);
        p.restore();
        p.save();
        p.setPen(edge);
        p.drawLine(side, r.top(), side, r.top() + std::min(kRound, r.height() - 1));
        p.restore();
    }

    // A corner painted aside, onto transparent device pixels, with the device transform of the
    // bar's painter moved by whole pixels, so that origin is the image's top left pixel.
    const QImage& cornerFor(const CornerKey& key, const QStyleOptionTitleBar& plain, const QRect& r, bool left, const QColor& edge,
                            const QTransform& device, const QRectF& onDevice, QPoint origin, const QWidget* w) const {
        if (const auto found = corners_.find(key); found != corners_.end()) return found->second;
        if (corners_.size() >= kCacheSize) corners_.clear();
        const QSize size(int(std::ceil(onDevice.right())) - origin.x(), int(std::ceil(onDevice.bottom())) - origin.y());
        QImage corner(size, QImage::Format_ARGB32_Premultiplied);
        corner.setDevicePixelRatio(key.ratio);
        corner.fill(Qt::transparent);
        QPainter painter(&corner);
        painter.translate((device.dx() - origin.x()) / key.ratio, (device.dy() - origin.y()) / key.ratio);
        paintCorner(painter, plain, r, left, edge, w);
        painter.end();
        return corners_.emplace(key, std::move(corner)).first->second;
    }

    // The colour the style gives the bar's top edge, read from a plain bar drawn aside.
    QColor edgeColour(const BarKey& key, QStyleOptionTitleBar plain, const QWidget* w) const {
        if (const auto found = edges_.find(key); found != edges_.end()) return found->second;
        if (edges_.size() >= kCacheSize) edges_.clear();
        plain.rect = QRect(0, 0, 4 * plain.rect.height(), plain.rect.height());
        QColor edge = Qt::transparent;
        if (!plain.rect.isEmpty()) {
            QImage image(plain.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QProxyStyle::drawComplexControl(CC_TitleBar, &plain, &painter, w);
            painter.end();
            edge = image.pixelColor(image.width() / 2, 0);
        }
        return edges_.emplace(key, edge).first->second;
    }

    mutable std::map<BarKey, QColor> edges_;
    mutable std::map<CornerKey, QImage> corners_;
    mutable std::map<BorderKey, Border> borders_;
    bool redirecting_ = false;
};

}  // namespace

QStyle* SubWindowStyle() {
    // Kept for the whole run: sub-windows may go after the frame, at the very end.
    static QStyle* style = new FrameStyle;
    return style;
}

void SetStockFrameDrawing(bool stock) { stockDrawing = stock; }

void ShapeSystemMenu(QMdiSubWindow* sub) {
    QMenu* menu = sub->systemMenu();
    if (!menu) return;
    // A frame without a close box is closed by the program alone (the splash): its menu, which a
    // right click on the title bar opens all the same, has no « Fermer » either.
    const bool closeBox = sub->windowFlags() & Qt::WindowSystemMenuHint;
    for (QAction* a : menu->actions()) {
        a->setShortcuts({});
        // The menu's one entry that is checked or not; and the one that closes the frame, known by
        // what it does, in whatever language its text was made (it goes with its link).
        if (a->isCheckable() || (!closeBox && QObject::disconnect(a, SIGNAL(triggered(bool)), sub, SLOT(close())))) menu->removeAction(a);
    }
}

void SetFrameFlags(QMdiSubWindow& sub, Qt::WindowFlags hints, bool fixed) {
    hints &= ~(Qt::WindowType_Mask | Qt::MSWindowsFixedSizeDialogHint);
    const bool shown = sub.isVisible();
    sub.setWindowFlags(Qt::SubWindow | hints | (fixed ? Qt::MSWindowsFixedSizeDialogHint : Qt::WindowFlags()));
    // Qt gives a fixed frame a system menu, and with it a close box: a window that has neither
    // (the splash) keeps none. Only the flags change: a sub-window has nothing of its own on the
    // desktop to tell.
    if (!(hints & Qt::WindowSystemMenuHint) && (sub.windowFlags() & Qt::WindowSystemMenuHint))
        sub.overrideWindowFlags(sub.windowFlags() & ~Qt::WindowSystemMenuHint);
    ShapeSystemMenu(&sub);
    if (shown) sub.show();
}

void UpdateAreaScrollBars(QMdiSubWindow& gone) {
    // The area's own update runs when it sees a frame move: a move that leaves the frame where it
    // is, shown to the area alone. The frame's other watchers (a drawer following its owner) see
    // no move that did not happen.
    QObject* area = gone.mdiArea();
    if (!area) return;
    QMoveEvent still(gone.pos(), gone.pos());
    area->eventFilter(&gone, &still);
}

}  // namespace fw::detail
