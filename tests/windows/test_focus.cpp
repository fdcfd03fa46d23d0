// The keyboard in a window the user comes back to, under a real window manager (openbox on a
// private display, real pointer and key events): after the program opened another window (a menu
// key, a menu item), a click on the window's title bar, on an empty spot of it, on its edge, its
// title-bar menu closed by Escape, or Ctrl+W closing the other window gives the keys back to the
// control that had them last: Space ticks the box of « Préférences » again, typing goes on in the
// address of « Nouveau jeu ».
#include "framework/application.h"
#include "framework/buttons.h"
#include "framework/window.h"
#include "info/help.h"
#include "net/winip.h"
#include "shell/pref.h"
#include "shell/scores.h"
#include "windows/newgame.h"

#include "app_fixture.h"
#include "desktop_input.h"
#include "eventually.h"
#include "newgame_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int kWait = kEventuallyMs;

// How the user comes back to the window: by a click on it, or by closing the other one with Ctrl+W.
enum class Back { Title, EmptySpot, Edge, MenuEscape, CloseOther };

class FocusTest : public AppFixture {
protected:
    void SetUp() override {
        StartQuietApp();
        // « Adresse IP » asks no web page for the public address.
        wnd::WinIP::SetServiceHost(QString());
        ASSERT_NO_FATAL_FAILURE(showMaximised(frame()));
    }
    fw::Frame& frame() { return app->FrameWindow(); }
    QMdiArea& area() { return frame().Area(); }
    static QMdiSubWindow& subOf(fw::Window& w) { return *qobject_cast<QMdiSubWindow*>(&w.Host()); }

    // A window the program opens over the one the user works in, and how.
    struct Opener {
        const char* name;
        std::function<void(FocusTest&)> open;
        std::function<fw::Window&()> window;
    };
    static const Opener& opener(int k) {
        static const Opener openers[] = {
            {"Ctrl+T", [](FocusTest&) { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")}); }, []() -> fw::Window& { return scores(); }},
            {"Ctrl+I", [](FocusTest&) { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+i")}); }, []() -> fw::Window& { return ::WinIP(); }},
            {"« Aide de Quorril » in its menu",
             [](FocusTest& t) { choose(t.frame(), QStringLiteral("Aide"), QStringLiteral("Aide de Quorril")); },
             []() -> fw::Window& { return help(); }},
        };
        return openers[k % std::size(openers)];
    }

    // A point of the window's frame (or, for an empty spot, of its content) that nothing covers.
    QPoint spotOn(QMdiSubWindow& s, Back back) {
        QWidget& content = *s.widget();
        const int title = content.mapTo(&s, QPoint()).y();
        const auto free = [&](QPoint p, QWidget& target) { return QApplication::widgetAt(s.mapToGlobal(p)) == &target; };
        std::optional<QPoint> found;
        switch (back) {
        case Back::Title:
            // Between the icon and the boxes.
            for (int x = 3 * title; x < s.width() - 4 * title && !found; x += 8)
                if (free({x, title / 2}, s)) found = QPoint(x, title / 2);
            break;
        case Back::Edge:
            // The left side, then the bottom.
            for (int y = title + 8; y < s.height() - 8 && !found; y += 8)
                if (free({1, y}, s)) found = QPoint(1, y);
            for (int x = 8; x < s.width() - 8 && !found; x += 8)
                if (free({x, s.height() - 2}, s)) found = QPoint(x, s.height() - 2);
            break;
        case Back::EmptySpot:
            // Away from any control by a few pixels.
            for (int y = title + 6; y < s.height() - 6 && !found; y += 4)
                for (int x = 6; x < s.width() - 6 && !found; x += 4) {
                    bool clear = true;
                    for (const QPoint d : {QPoint(0, 0), QPoint(-4, -4), QPoint(4, -4), QPoint(-4, 4), QPoint(4, 4)})
                        clear = clear && free(QPoint(x, y) + d, content);
                    if (clear) found = QPoint(x, y);
                }
            break;
        case Back::MenuEscape:
            found = QPoint(title / 2 + 2, title / 2);  // the icon
            if (!free(*found, s)) found.reset();
            break;
        case Back::CloseOther:
            break;
        }
        EXPECT_TRUE(found) << "no spot of the window's is in view";
        return s.mapToGlobal(found.value_or(QPoint()));
    }

    // The user comes back to w, which the window the program opened, other, has made inactive.
    void comeBack(fw::Window& w, const QPointer<fw::Window>& other, Back back) {
        QMdiSubWindow& s = subOf(w);
        if (back == Back::CloseOther) {
            // « Fermer » destroys the window.
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !other && area().activeSubWindow() == &s; }, kWait))
                << "active: " << qPrintable(activeTitle());
            return;
        }
        const QPoint at = spotOn(s, back);
        ReleaseCounter releases;
        qApp->installEventFilter(&releases);
        clickAt(at);
        const bool released = QTest::qWaitFor([&] { return releases.count > 0; }, kWait);
        qApp->removeEventFilter(&releases);
        ASSERT_TRUE(released) << "the click never came";
        if (back == Back::MenuEscape) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == s.systemMenu(); }, kWait)) << "no title-bar menu";
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, kWait));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return area().activeSubWindow() == &s; }, kWait)) << "active: " << qPrintable(activeTitle());
    }

    // Runs each way back after each kind of window the program opens: keysIn puts the keys in the
    // window's control, typed then goes on there once the user came back, and landed tells
    // whether it did.
    void checkEachWayBack(fw::Window& w, const std::function<void()>& keysIn, const std::function<void()>& typed,
                          const std::function<bool()>& landed) {
        const struct Case {
            const char* name;
            Back back;
        } cases[] = {
            {"a click on its title", Back::Title},
            {"a click on an empty spot", Back::EmptySpot},
            {"its title-bar menu and Escape", Back::MenuEscape},
            {"a click on its edge", Back::Edge},
            {"Ctrl+W closing the other", Back::CloseOther},
        };
        int k = 0;
        for (const Case& c : cases) {
            const Opener& o = opener(k++);
            SCOPED_TRACE(std::string(o.name) + ", then " + c.name);
            ASSERT_NO_FATAL_FAILURE(keysIn());
            QWidget* had = QApplication::focusWidget();
            ASSERT_TRUE(had && w.isAncestorOf(had));
            o.open(*this);
            const QPointer<fw::Window> other = &o.window();
            QMdiSubWindow& os = subOf(*other);
            ASSERT_TRUE(QTest::qWaitFor([&] { return os.isVisible() && area().activeSubWindow() == &os; }, kWait))
                << "active: " << qPrintable(activeTitle());
            // Out of the way of the window the user comes back to.
            QMdiSubWindow& s = subOf(w);
            const QRect view = area().viewport()->rect();
            os.move(s.x() + s.width() + 8 + os.width() <= view.width() ? s.x() + s.width() + 8 : view.width() - os.width(), view.height() - os.height());
            ASSERT_NO_FATAL_FAILURE(comeBack(w, other, c.back));
            typed();
            const bool came = QTest::qWaitFor(landed, kWait);
            const QWidget* now = QApplication::focusWidget();
            EXPECT_TRUE(came) << "the keyboard with " << (now ? now->metaObject()->className() : "nothing") << " "
                              << (now ? qPrintable(now->objectName()) : "");
            if (other) {
                other->SetVisible(false);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !os.isVisible() && area().activeSubWindow() == &s; }, kWait));
            }
        }
    }
};

// « Un click dépose directement un pion » has the keys; another window opens and the user comes
// back: Space ticks the box.
TEST_F(FocusTest, SpaceTicksTheBoxOfPreferencesAgainAfterAnotherWindowOpened) {
    wnd::pref& p = pref();
    p.Show();
    QMdiSubWindow& s = subOf(p);
    auto* tick = p.findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
    ASSERT_TRUE(tick);
    ASSERT_EVENTUALLY(s.isVisible() && area().activeSubWindow() == &s);
    s.move(8, 8);
    bool ticked = false;
    const auto keysIn = [&] {
        ASSERT_NO_FATAL_FAILURE(clickToFocus(tick));
        ticked = tick->isChecked();
    };
    checkEachWayBack(p, keysIn, [] { xdotool({QStringLiteral("key"), QStringLiteral("space")}); },
                     [&] { return tick->isChecked() != ticked; });
}

// The address of « Nouveau jeu » « Via IP » has the keys, half typed; another window opens and the
// user comes back: the rest of the address goes on in the field.
TEST_F(FocusTest, TypingGoesOnInTheAddressOfNewGameAfterAnotherWindowOpened) {
    ASSERT_NO_FATAL_FAILURE(choose(frame(), QStringLiteral("Jeu"), QStringLiteral("Nouvelle partie ...")));
    ASSERT_EVENTUALLY(fw::Exists<wnd::newgame>() && newgame().isVisible());
    wnd::newgame& d = newgame();
    QMdiSubWindow& s = subOf(d);
    s.move(8, 8);
    clickOn(d.GameStyle[1], d.GameStyle[1]->rect().center());
    ASSERT_EVENTUALLY(d.NetMode[0]->isVisible());
    checkEachWayBack(d, [&] { ASSERT_NO_FATAL_FAILURE(typeGuestAddress(d, QStringLiteral("127.0"))); },
                     [] { xdotool({QStringLiteral("type"), QStringLiteral(".0.9")}); },
                     [&] { return d.CltIP->text() == QStringLiteral("127.0.0.9"); });
}

}  // namespace
