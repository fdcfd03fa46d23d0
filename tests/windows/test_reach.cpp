// What a user can reach under a real window manager (openbox on a private display, real pointer
// and key events): the title-bar menu of the message box while the box waits, and its button
// afterwards; Return, which answers the box wherever it was clicked; the splash's menu, which goes
// with the splash, and a splash minimised in its two seconds, which goes all the same; « IA » at
// its design size once the hidden word shows it, and frames that follow the size limits the
// program gives their windows on screen.
#include "framework/application.h"
#include "framework/buttons.h"
#include "framework/msgbox.h"
#include "framework/timer.h"
#include "framework/window.h"
#include "game/ia.h"
#include "net/twin.h"
#include "shell/pref.h"
#include "windows/butonsokcancel.h"
#include "windows/game.h"
#include "windows/newgame.h"
#include "windows/outil_mac.h"

#include "app_fixture.h"
#include "desktop_input.h"
#include "newgame_input.h"
#include "eventually.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWait = kEventuallyMs;

QString key(const char* name) { return QString::fromLatin1(name); }
void press(const char* name) { xdotool({QStringLiteral("key"), key(name)}); }
void rightClickAt(QPoint global) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--"), QString::number(global.x()), QString::number(global.y()), QStringLiteral("click"),
             QStringLiteral("3")});
}

// The height of a frame's title bar, from where its content starts.
int titleHeight(QMdiSubWindow& s) { return s.widget()->mapTo(&s, QPoint()).y(); }
// The icon at the left of the title bar, and a spot of the title itself.
QPoint iconOf(QMdiSubWindow& s) { return s.mapToGlobal(QPoint(titleHeight(s) / 2 + 2, titleHeight(s) / 2)); }
QPoint titleOf(QMdiSubWindow& s) { return s.mapToGlobal(QPoint(s.width() / 2, titleHeight(s) / 2)); }

QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->isVisible() && a->text().remove(QLatin1Char('&')) == text) return a;
    return nullptr;
}

// A step the test takes once what it waits for has come: the message box runs an event loop of
// its own, so the test's hand works from a timer that ticks inside it.
struct Step {
    const char* waitsFor;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs the steps one after the other, each once its condition holds, until the last is done. A
// step that never comes ends the waiting by the program's hand, rescue: a box that holds its
// loop for good would hold the test with it.
class Script {
public:
    Script(std::vector<Step> steps, std::function<void()> rescue) : steps_(std::move(steps)), rescue_(std::move(rescue)) {
        since_.start();
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            if (busy_) return;
            if (!Done() && since_.elapsed() > kWait) {
                tick_.stop();
                rescued_ = true;
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                rescue_();
                return;
            }
            if (next_ >= steps_.size() || !steps_[next_].ready()) return;
            busy_ = true;
            const Step& s = steps_[next_++];
            if (s.act) s.act();
            busy_ = false;
        });
        tick_.start(30);
    }
    bool Done() const { return next_ >= steps_.size(); }
    bool Ended() const { return Done() || rescued_; }
    const char* WaitingFor() const { return Done() ? "nothing" : steps_[next_].waitsFor; }

private:
    std::vector<Step> steps_;
    std::function<void()> rescue_;
    QElapsedTimer since_;
    size_t next_ = 0;
    bool busy_ = false;
    bool rescued_ = false;
    QTimer tick_;
};

std::string show(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }
std::string show(QRect r) { return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + show(r.size()); }

class ReachTest : public AppFixture {
protected:
    void SetUp() override {
        StartQuietApp();
        ASSERT_NO_FATAL_FAILURE(showMaximised(frame()));
    }
    fw::Frame& frame() { return app->FrameWindow(); }
    static QMdiSubWindow& subOf(fw::Window& w) { return *qobject_cast<QMdiSubWindow*>(&w.Host()); }
    QMenu* popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // The frame the waiting message box has in the area, or none.
    QMdiSubWindow* boxFrame() {
        auto* box = frame().findChild<QMessageBox*>(QStringLiteral("MsgBox"));
        QMdiSubWindow* sub = nullptr;
        for (QWidget* p = box; p && !sub; p = p->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(p);
        return sub && sub->isVisible() && fw::MsgBoxWaiting() ? sub : nullptr;
    }
    QPushButton* boxButton() {
        auto* box = frame().findChild<QMessageBox*>(QStringLiteral("MsgBox"));
        return box ? qobject_cast<QPushButton*>(box->button(QMessageBox::Ok)) : nullptr;
    }

    // « Nouvelle partie ... », « Réseau », « Client », « Via IP », 127.0.0.1: the dialog whose
    // « Ok » brings up the box « Vous ne pouvez pas utiliser une adresse locale à l'ordinateur ».
    void openLocalAddressDialog() {
        ASSERT_NO_FATAL_FAILURE(choose(frame(), frame().menuBar()->actions().value(0)->text(), QStringLiteral("Nouvelle partie ...")));
        ASSERT_EVENTUALLY(fw::Exists<wnd::newgame>() && newgame().isVisible());
        wnd::newgame& d = newgame();
        clickOn(d.GameStyle[1], d.GameStyle[1]->rect().center());
        ASSERT_EVENTUALLY(d.NetMode[0]->isVisible());
        ASSERT_NO_FATAL_FAILURE(typeGuestAddress(d, QStringLiteral("127.0.0.1")));
    }
};

// The box's title-bar menu, opened by its icon or by a right click on its title, answers while
// the box waits; the box's button answers after it. Every other window stays out of reach.
TEST_F(ReachTest, TheMessageBoxMenuAndThenItsButtonAnswer) {
    ASSERT_NO_FATAL_FAILURE(openLocalAddressDialog());
    wnd::newgame& d = newgame();
    struct Case {
        const char* name;
        bool byIcon;
        // What the user does in the open menu; true when that answered the box.
        std::function<void(QMdiSubWindow&, QMenu&)> inMenu;
        bool answered;
    };
    const Case cases[] = {
        {"Escape", true, [](QMdiSubWindow&, QMenu&) { press("Escape"); }, false},
        {"a click beside the menu", false, [](QMdiSubWindow& s, QMenu&) { clickAt(s.mapToGlobal(QPoint(-30, s.height() / 2))); }, false},
        // The move it starts is ended at once: the keys of that move are the frame's own.
        {"Déplacer, then Return", true,
         [](QMdiSubWindow&, QMenu& m) {
             QAction* move = entry(m, QStringLiteral("Déplacer"));
             ASSERT_TRUE(move);
             clickOn(&m, m.actionGeometry(move).center());
             ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, kWait));
             press("Return");
         },
         false},
        {"Fermer", false,
         [](QMdiSubWindow&, QMenu& m) {
             QAction* close = entry(m, QStringLiteral("Fermer"));
             ASSERT_TRUE(close);
             clickOn(&m, m.actionGeometry(close).center());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxes = fw::MsgBoxCount();
        QPointer<QMdiSubWindow> sub;
        bool heldBeside = false;
        ReleaseCounter releases;
        Script script({
            {"the box", [&] { return boxFrame() != nullptr; },
             [&] {
                 sub = boxFrame();
                 if (c.byIcon)
                     clickAt(iconOf(*sub));
                 else
                     rightClickAt(titleOf(*sub));
             }},
            {"its menu", [&] { return sub && popup() == sub->systemMenu(); }, [&] { c.inMenu(*sub, *popup()); }},
            {"the menu gone", [&] { return !QApplication::activePopupWidget(); },
             [&] {
                 if (c.answered) return;
                 // The dialog beneath stays out of reach: its « Annuler » does nothing.
                 qApp->installEventFilter(&releases);
                 clickOn(d.ButonsOkCancel2->PushButton2, d.ButonsOkCancel2->PushButton2->rect().center());
             }},
            {"the click beside, come and gone", [&] { return c.answered || releases.count > 0; },
             [&] {
                 if (c.answered) return;
                 qApp->removeEventFilter(&releases);
                 heldBeside = fw::Exists<wnd::newgame>() && boxFrame();
                 QPushButton* ok = boxButton();
                 clickOn(ok, ok->rect().center());
             }},
        }, [&] {
            if (QPushButton* ok = boxButton()) ok->click();
        });
        // The dialog's « Ok »: the box comes up, and waits.
        clickOn(d.ButonsOkCancel2->PushButton1, d.ButonsOkCancel2->PushButton1->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Ended() && fw::MsgBoxCount() == boxes + 1 && !fw::MsgBoxWaiting(); }, 2 * kWait));
        EXPECT_TRUE(script.Done()) << "waiting for " << script.WaitingFor() << "; box waiting: " << fw::MsgBoxWaiting();
        if (!c.answered) {
            EXPECT_TRUE(heldBeside);
        }
        ASSERT_FALSE(fw::MsgBoxWaiting()) << "the box is still locked";
        ASSERT_TRUE(fw::Exists<wnd::newgame>());
    }
}

// A click on a frame's title bar, its title-bar menu closed by Escape, and its keyboard move ended
// by Return leave the keyboard with the control that had it: Return then answers the message box,
// whose « OK » has it, and Space ticks the box of « Préférences » that had it.
TEST_F(ReachTest, TheTitleBarLeavesTheKeyboardWithTheControlThatHadIt) {
    ASSERT_NO_FATAL_FAILURE(openLocalAddressDialog());
    wnd::newgame& d = newgame();
    enum class Hand { TitleClick, MenuEscape, MoveReturn };
    const struct Case {
        const char* name;
        bool box;  // the message box, or « Préférences »
        Hand hand;
    } cases[] = {
        {"the box, a click on its title", true, Hand::TitleClick},
        {"the box, its menu and Escape", true, Hand::MenuEscape},
        {"the box, Déplacer and Return", true, Hand::MoveReturn},
        {"Préférences, a click on its title", false, Hand::TitleClick},
        {"Préférences, its menu and Escape", false, Hand::MenuEscape},
        {"Préférences, Déplacer and Return", false, Hand::MoveReturn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QMdiSubWindow> sub;
        QCheckBox* tick = nullptr;
        bool ticked = false;
        if (!c.box) {
            pref().Show();
            sub = &subOf(pref());
            tick = pref().findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
            ASSERT_TRUE(tick);
            ASSERT_EVENTUALLY(sub->isVisible() && QApplication::widgetAt(tick->mapToGlobal(tick->rect().center())) == tick);
            ASSERT_NO_FATAL_FAILURE(clickToFocus(tick));
            ticked = tick->isChecked();
        }
        ReleaseCounter clicks;
        KeyReleaseCounter keys;
        std::vector<Step> steps;
        if (c.box) steps.push_back({"the box", [&] { return boxFrame() != nullptr; }, [&] { sub = boxFrame(); }});
        switch (c.hand) {
        case Hand::TitleClick:
            steps.push_back({"the title", [] { return true; }, [&] {
                                 qApp->installEventFilter(&clicks);
                                 clickAt(titleOf(*sub));
                             }});
            steps.push_back({"the click come and gone", [&] { return clicks.count > 0; }, [&] { qApp->removeEventFilter(&clicks); }});
            break;
        case Hand::MenuEscape:
        case Hand::MoveReturn:
            steps.push_back({"the icon", [] { return true; }, [&] { clickAt(iconOf(*sub)); }});
            steps.push_back({"its menu", [&] { return popup() && popup() == sub->systemMenu(); }, [&] {
                                 if (c.hand == Hand::MenuEscape) {
                                     press("Escape");
                                 } else if (QAction* move = entry(*popup(), QStringLiteral("Déplacer"))) {
                                     clickOn(popup(), popup()->actionGeometry(move).center());
                                 }
                             }});
            steps.push_back({"the menu gone", [&] { return !QApplication::activePopupWidget(); }, [&] {
                                 if (c.hand == Hand::MenuEscape) return;
                                 // Return ends the move; the next key is the window's.
                                 qApp->installEventFilter(&keys);
                                 press("Return");
                             }});
            steps.push_back({"the move ended", [&] { return c.hand == Hand::MenuEscape || keys.count > 0; }, [&] { qApp->removeEventFilter(&keys); }});
            break;
        }
        steps.push_back({"the key", [] { return true; }, [&] { press(c.box ? "Return" : "space"); }});
        if (c.box) {
            steps.push_back({"the box answered", [&] { return !fw::MsgBoxWaiting(); }, nullptr});
        } else {
            steps.push_back({"the box ticked", [&] { return tick->isChecked() != ticked; }, nullptr});
        }
        const int boxes = fw::MsgBoxCount();
        Script script(std::move(steps), [&] {
            if (QPushButton* ok = boxButton()) ok->click();
        });
        // The dialog's « Ok »: the box comes up, and waits.
        if (c.box) clickOn(d.ButonsOkCancel2->PushButton1, d.ButonsOkCancel2->PushButton1->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Ended() && !fw::MsgBoxWaiting(); }, 2 * kWait));
        qApp->removeEventFilter(&clicks);
        qApp->removeEventFilter(&keys);
        EXPECT_TRUE(script.Done()) << "waiting for " << script.WaitingFor() << "; the keyboard with "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        if (c.box) {
            EXPECT_EQ(fw::MsgBoxCount(), boxes + 1);
        }
        ASSERT_FALSE(fw::MsgBoxWaiting()) << "the box is still locked";
    }
}

// A message box that comes up while a menu is open, from a timer (as the network's boxes come),
// closes the menu, which would keep the pointer and the keys from the box: Return answers it.
TEST_F(ReachTest, ABoxThatComesUpOverAnOpenMenuTakesTheKeys) {
    QMenuBar* bar = frame().menuBar();
    QAction* first = bar->actions().value(0);
    ASSERT_TRUE(first && first->menu());
    const QPoint at = bar->actionGeometry(first).center();
    ASSERT_EVENTUALLY(QApplication::widgetAt(bar->mapToGlobal(at)) == bar);
    clickOn(bar, at);
    ASSERT_EVENTUALLY(QApplication::activePopupWidget() == first->menu());
    const int boxes = fw::MsgBoxCount();
    Script script({
        {"the box, without the menu", [&] { return boxFrame() && !QApplication::activePopupWidget(); }, [] { press("Return"); }},
        {"the box answered", [] { return !fw::MsgBoxWaiting(); }, nullptr},
    }, [&] {
        if (QPushButton* ok = boxButton()) ok->click();
    });
    QTimer::singleShot(0, [] { fw::MsgBox(QStringLiteral("Une question")); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.Ended() && fw::MsgBoxCount() == boxes + 1 && !fw::MsgBoxWaiting(); }, 2 * kWait));
    EXPECT_TRUE(script.Done()) << "waiting for " << script.WaitingFor() << "; menu open: " << (QApplication::activePopupWidget() != nullptr);
    ASSERT_FALSE(fw::MsgBoxWaiting()) << "the box is still locked";
}

// A click anywhere inside the message box, on a part that takes the keyboard (its text) or one
// that takes none, leaves Return to its default button: Return answers the box.
TEST_F(ReachTest, ReturnAnswersTheMessageBoxWhereverItWasClicked) {
    const auto part = [this](const char* name) -> QWidget* {
        auto* box = frame().findChild<QMessageBox*>(QStringLiteral("MsgBox"));
        return box ? box->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    };
    // A spot of the box's own background, a few pixels from any of its parts.
    const auto emptySpot = [this]() -> std::optional<QPoint> {
        auto* box = frame().findChild<QMessageBox*>(QStringLiteral("MsgBox"));
        for (int y = 4; box && y < box->height() - 4; y += 2)
            for (int x = 4; x < box->width() - 4; x += 2) {
                bool clear = true;
                for (const QPoint d : {QPoint(0, 0), QPoint(-3, -3), QPoint(3, -3), QPoint(-3, 3), QPoint(3, 3)})
                    clear = clear && QApplication::widgetAt(box->mapToGlobal(QPoint(x, y) + d)) == box;
                if (clear) return box->mapToGlobal(QPoint(x, y));
            }
        return std::nullopt;
    };
    const struct Case {
        const char* name;
        std::function<std::optional<QPoint>()> spot;
    } cases[] = {
        {"its text",
         [&]() -> std::optional<QPoint> {
             QWidget* text = part("qt_msgbox_label");
             return text ? std::optional(text->mapToGlobal(QPoint(4, text->height() / 2))) : std::nullopt;
         }},
        {"its icon",
         [&]() -> std::optional<QPoint> {
             QWidget* icon = part("qt_msgboxex_icon_label");
             return icon ? std::optional(icon->mapToGlobal(icon->rect().center())) : std::nullopt;
         }},
        {"an empty spot", emptySpot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxes = fw::MsgBoxCount();
        ReleaseCounter clicks;
        std::optional<QPoint> at;
        QString keys;
        Script script({
            {"the box", [&] { return boxFrame() && boxFrame()->isActiveWindow() && (at = c.spot()); },
             [&] {
                 qApp->installEventFilter(&clicks);
                 clickAt(*at);
             }},
            {"the click come and gone", [&] { return clicks.count > 0; },
             [&] {
                 qApp->removeEventFilter(&clicks);
                 press("Return");
             }},
            {"the box answered", [] { return !fw::MsgBoxWaiting(); }, nullptr},
        }, [&] {
            const QWidget* now = QApplication::focusWidget();
            keys = now ? QString::fromLatin1(now->metaObject()->className()) + QLatin1Char(' ') + now->objectName() : QStringLiteral("nothing");
            if (QPushButton* ok = boxButton()) ok->click();
        });
        QTimer::singleShot(0, [] { fw::MsgBox(QStringLiteral("Une question")); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Ended() && fw::MsgBoxCount() == boxes + 1 && !fw::MsgBoxWaiting(); }, 2 * kWait));
        qApp->removeEventFilter(&clicks);
        EXPECT_TRUE(script.Done()) << "waiting for " << script.WaitingFor() << "; the keyboard with " << qPrintable(keys);
        ASSERT_FALSE(fw::MsgBoxWaiting()) << "the box is still locked";
    }
}

// The splash's title-bar menu, opened by a right click on its title, goes with the splash; a
// splash minimised from it in its two seconds goes all the same, its bar with it, and nothing
// brings it back.
TEST_F(ReachTest, TheSplashAndItsMenuGoTogether) {
    class wnd::twin& splash = twin();
    // Its two seconds start again once the user has its menu open, however long that takes.
    splash.Timer1->SetMode(fw::Timer::ModeOff);
    QMdiSubWindow& s = subOf(splash);
    const struct Case {
        const char* name;
        const char* chosen;  // from the menu before the time is up, or nothing
    } cases[] = {{"its menu open", nullptr}, {"minimised", "Réduire"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        splash.Show();
        ASSERT_EVENTUALLY(s.isVisible() && !s.isMinimized() && QApplication::widgetAt(titleOf(s)) == &s);
        bool menuLeft = false, barLeft = false;
        // The menu a right click opens runs a loop of its own: the hand works from a timer.
        Script script({
            {"the menu", [&] { return popup() && popup() == s.systemMenu(); },
             [&] {
                 if (!c.chosen) return;
                 QMenu& m = *popup();
                 if (QAction* a = entry(m, QString::fromUtf8(c.chosen))) clickOn(&m, m.actionGeometry(a).center());
             }},
            {"the splash minimised", [&] { return !c.chosen || (!popup() && s.isMinimized() && s.isVisible()); },
             [&] { splash.Timer1->SetMode(fw::Timer::ModeSingle); }},
            {"the time up", [&] { return !splash.Visible(); },
             [&] {
                 menuLeft = popup() != nullptr;
                 barLeft = s.isVisible();
                 // What a user would do with the menu left behind.
                 if (QMenu* left = popup())
                     if (QAction* a = entry(*left, QStringLiteral("Réduire"))) clickOn(left, left->actionGeometry(a).center());
             }},
            {"no menu", [&] { return !popup(); }, nullptr},
        }, [] {});
        rightClickAt(titleOf(s));
        ASSERT_EVENTUALLY(script.Done());
        splash.Timer1->SetMode(fw::Timer::ModeOff);
        EXPECT_FALSE(menuLeft);
        EXPECT_FALSE(barLeft);
        EXPECT_FALSE(s.isVisible());
        EXPECT_FALSE(splash.Visible());
    }
}

// Typed in the game window, the hidden word shows « IA » at its design size, its controls in
// place, resizable by its edges; a frame follows the size limits the program gives its window
// on screen: fixed, it has no resizing edge, and it has them again once free.
TEST_F(ReachTest, IAShowsAtItsSizeAndItsFrameFollowsItsLimits) {
    // A game as the user has one: the hidden word is typed in its window.
    game().Launch(QStringLiteral("serveur"), -1);
    ASSERT_EVENTUALLY(game().isVisible() && game().o_mac && game().o_mac->isVisible());
    ASSERT_FALSE(ia().Visible());
    // The opponent's rack: a click there starts no move.
    clickAt(game().mapToGlobal(QPoint(40, 200)));
    xdotool({QStringLiteral("type"), QStringLiteral("@qwelt")});
    ASSERT_EVENTUALLY(ia().Visible());
    QMdiSubWindow& s = subOf(ia());
    ASSERT_EVENTUALLY(s.isVisible());
    EXPECT_EQ(show(ia().size()), show(QSize(530, 336)));
    EXPECT_EQ(show(ia().ListBox1->geometry()), show(QRect(21, 39, 489, 277)));
    EXPECT_EQ(show(ia().StaticText1->geometry()), show(QRect(21, 16, 184, 20)));
    // The frame is its content and borders, no more.
    EXPECT_EQ(s.size() - ia().size(), subOf(game()).size() - game().size());

    // A hand takes the frame's bottom-right corner and drags it by 40 x 30.
    const auto dragCorner = [&] {
        const QPoint corner(s.width() - 2, s.height() - 2);
        moveTo(s.mapToGlobal(corner - QPoint(20, 20)));
        drag(s.mapToGlobal(corner), s.mapToGlobal(corner + QPoint(40, 30)), 8);
    };
    const struct Case {
        const char* name;
        std::function<void()> limit;
        bool resizable;
    } cases[] = {
        {"as it opens", [] {}, true},
        {"fixed by its code", [] { ia().setFixedSize(400, 300); }, false},
        {"free again", [] {
             ia().setMinimumSize(64, 64);
             ia().setMaximumSize(32000, 32000);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.limit();
        ASSERT_EVENTUALLY(s.size() - ia().size() == subOf(game()).size() - game().size());
        // The limits are passed on as posted layout requests; then the drag starts from the
        // middle of the area, where the whole frame is in view.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget& view = *frame().Area().viewport();
        s.move((view.width() - s.width()) / 2, (view.height() - s.height()) / 2);
        const QSize before = ia().size();
        ASSERT_NO_FATAL_FAILURE(dragCorner());
        if (c.resizable) {
            EXPECT_EVENTUALLY(ia().size() == before + QSize(40, 30));
        } else {
            EXPECT_EQ(show(ia().size()), show(before));
        }
        EXPECT_EQ(s.size() - ia().size(), subOf(game()).size() - game().size());
    }
}

// A frame without a close box has no « Fermer » in its title-bar menu, whatever language Qt's
// own texts were in when the menu was made and are in when the frame loses its box.
TEST_F(ReachTest, AFrameWithoutCloseBoxHasNoCloseEntryWhateverTheLanguage) {
    // Qt's texts in another language from here on: the menu keeps the texts it was made with.
    struct Renamed : QTranslator {
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* text, const char*, int) const override {
            return qstrcmp(context, "QMdiSubWindow") == 0 ? QStringLiteral("[") + QString::fromUtf8(text) + QStringLiteral("]") : QString();
        }
    };
    const struct Case {
        const char* name;
        bool renamedFirst;  // the other language before the window is made, or after
    } cases[] = {{"made in French", false}, {"made in another language", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renamed renamed;
        if (c.renamedFirst) QCoreApplication::installTranslator(&renamed);
        QPointer<fw::Window> w = new fw::Window;
        w->setWindowTitle(QStringLiteral("Sans fermeture"));
        w->SetWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        if (!c.renamedFirst) QCoreApplication::installTranslator(&renamed);
        w->SetWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        QCoreApplication::removeTranslator(&renamed);
        w->Show();
        QMdiSubWindow& s = subOf(*w);
        ASSERT_EVENTUALLY(s.isVisible());
        QStringList entries;
        for (QAction* a : s.systemMenu()->actions())
            if (!a->isSeparator()) entries << a->text();
        // Its entries are those of a window the program alone closes.
        EXPECT_FALSE(entries.join(QLatin1Char('|')).contains(QStringLiteral("Close")) || entries.join(QLatin1Char('|')).contains(QStringLiteral("Fermer")))
            << entries.join(QLatin1Char('|')).toStdString();
        w->Close();
        ASSERT_EVENTUALLY(!w);
    }
}

}  // namespace
