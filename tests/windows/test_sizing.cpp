// Windows keep the size their code gives them, under a real window manager (openbox on a private
// 1280 x 1024 display, real pointer events): a hand on a fixed window's edge or corner finds no
// resize cursor there and drags nothing bigger, while the computer player's window « IA » still
// follows it; and the sizes the program itself changes (the about window once its credits run,
// « Nouveau jeu » from mode to mode, the top ten with its frame) still change.
#include "framework/application.h"
#include "framework/buttons.h"
#include "framework/timer.h"
#include "framework/window.h"
#include "game/ia.h"
#include "info/about.h"
#include "info/help.h"
#include "net/showcolor.h"
#include "net/twin.h"
#include "net/waitconnect.h"
#include "net/winip.h"
#include "shell/pref.h"
#include "shell/scores.h"
#include "windows/game.h"
#include "windows/newgame.h"

#include "app_fixture.h"
#include "desktop_input.h"
#include "eventually.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>

namespace {

constexpr int kWait = kEventuallyMs;

// Sees the pointer arrive at a point of a widget, once the widget has handled that move.
struct Arrival : QObject {
    QPoint at;
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->position().toPoint() == at) seen = true;
        return false;
    }
};

bool resizeCursor(const QWidget& w) {
    if (!w.testAttribute(Qt::WA_SetCursor)) return false;
    const Qt::CursorShape c = w.cursor().shape();
    return c == Qt::SizeHorCursor || c == Qt::SizeVerCursor || c == Qt::SizeFDiagCursor || c == Qt::SizeBDiagCursor;
}

class SizingTest : public AppFixture {
protected:
    void SetUp() override {
        StartQuietApp();
        showMaximised(frame());
    }
    fw::Frame& frame() { return app->FrameWindow(); }
    QWidget& view() { return *frame().Area().viewport(); }
    static QMdiSubWindow& subOf(fw::Window& w) { return *qobject_cast<QMdiSubWindow*>(&w.Host()); }
};

// Each edge and corner a hand takes, with where it drags it: outwards, by 60 sideways and 40 down
// or up.
struct Grip {
    const char* name;
    std::function<QPoint(QSize)> at;  // in the frame, from its size
    QPoint by;
    QSize growth;  // of a window that may be resized
};

const Grip kGrips[] = {
    {"bottom-right corner", [](QSize s) { return QPoint(s.width() - 2, s.height() - 2); }, {60, 40}, {60, 40}},
    {"right edge", [](QSize s) { return QPoint(s.width() - 2, s.height() / 2); }, {60, 0}, {60, 0}},
    {"bottom edge", [](QSize s) { return QPoint(s.width() / 2, s.height() - 2); }, {0, 40}, {0, 40}},
    {"left edge", [](QSize s) { return QPoint(1, s.height() / 2); }, {-60, 0}, {60, 0}},
    // On its top edge, clear of the rounded corner.
    {"top-left corner", [](QSize) { return QPoint(8, 1); }, {-60, -40}, {60, 40}},
};

TEST_F(SizingTest, FixedWindowsKeepTheirSizeUnderAHandOnTheirEdgesAndIAFollowsIt) {
    struct Case {
        const char* name;
        std::function<fw::Window&()> open;
        bool resizable = false;
    };
    const Case cases[] = {
        {"game", [] () -> fw::Window& { return game(); }},
        {"pref", [] () -> fw::Window& { return pref(); }},
        {"scores", [] () -> fw::Window& {
             scores().SetVisible(true);
             return scores();
         }},
        {"help", [] () -> fw::Window& { return help(); }},
        {"about", [] () -> fw::Window& {
             // It grows once, when its credits start: then it is the size it keeps.
             (void)QTest::qWaitFor([] { return about().Height() == 430; }, kWait);
             return about();
         }},
        {"newgame", [] () -> fw::Window& { return newgame(); }},
        {"twin", [] () -> fw::Window& {
             // The splash stays up however long the drags take.
             twin().Timer1->SetMode(fw::Timer::ModeOff);
             return twin();
         }},
        {"showcolor", [] () -> fw::Window& { return showcolor(); }},
        {"WinIP", [] () -> fw::Window& { return WinIP(); }},
        {"waitconnect", [] () -> fw::Window& { return waitconnect(); }},
        {"ia", [] () -> fw::Window& {
             ia().Show();
             return ia();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Window& w = c.open();
        w.Show();
        QMdiSubWindow& s = subOf(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.isVisible() && frame().Area().activeSubWindow() == &s; }, kWait));
        const QListWidget* log = w.Control<QListWidget>("ListBox1");
        const QRect logAt = log ? log->geometry() : QRect();
        for (const Grip& g : kGrips) {
            SCOPED_TRACE(g.name);
            // From the middle of the area, where the whole frame is in view.
            s.move((view().width() - s.width()) / 2, (view().height() - s.height()) / 2);
            const QSize frameBefore = s.size();
            const QSize contentBefore = w.size();
            const QPoint grip = g.at(frameBefore);

            Arrival arrival;
            arrival.at = grip;
            s.installEventFilter(&arrival);
            moveTo(s.mapToGlobal(grip - g.by / 6));
            moveTo(s.mapToGlobal(grip));
            const bool arrived = QTest::qWaitFor([&] { return arrival.seen; }, kWait);
            s.removeEventFilter(&arrival);
            ASSERT_TRUE(arrived) << "the pointer never reached the frame at " << grip.x() << "," << grip.y();
            EXPECT_EQ(resizeCursor(s), c.resizable) << "cursor shape " << s.cursor().shape();

            ASSERT_NO_FATAL_FAILURE(drag(s.mapToGlobal(grip), s.mapToGlobal(grip + g.by), 8));
            if (c.resizable) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return s.size() == frameBefore + g.growth; }, kWait))
                    << "frame " << s.width() << "x" << s.height() << ", was " << frameBefore.width() << "x" << frameBefore.height();
                EXPECT_EQ(w.size(), contentBefore + g.growth);
                // Its controls keep their place and size.
                if (log) {
                    EXPECT_EQ(log->geometry(), logAt);
                }
                s.resize(frameBefore);
            } else {
                EXPECT_EQ(s.size(), frameBefore) << "frame " << s.width() << "x" << s.height();
                EXPECT_EQ(w.size(), contentBefore) << "content " << w.width() << "x" << w.height();
            }
        }
        w.SetVisible(false);
    }
}

// What the program changes itself still changes, on a window the user cannot resize.
TEST_F(SizingTest, TheProgramStillChangesTheSizesItSets) {
    // The about window, from 300 to 430 once its credits run.
    wnd::about& a = about();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Visible(); }, kWait));
    const QSize aboutBorders = subOf(a).size() - a.size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.Height() == 430; }, kWait)) << "height " << a.Height();
    EXPECT_EQ(subOf(a).size() - a.size(), aboutBorders) << "the frame did not follow its content";
    a.SetVisible(false);

    // « Nouveau jeu », from mode to mode with real clicks.
    wnd::newgame& d = newgame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Visible() && d.Height() == 225; }, kWait));
    struct Step {
        const char* name;
        QWidget* button;
        int height;
    };
    const Step steps[] = {
        {"Réseau (Client)", d.GameStyle[1], 319},
        {"Serveur", d.NetMode[1], 273},
        {"Contre l'ordinateur", d.GameStyle[0], 225},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QSize borders = subOf(d).size() - d.size();
        clickOn(step.button, step.button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.Height() == step.height; }, kWait)) << "height " << d.Height();
        EXPECT_EQ(subOf(d).size() - d.size(), borders) << "the frame did not follow its content";
    }
    d.SetVisible(false);

    // The top ten, as wide as its longest line where the area has room, narrower with a smaller
    // frame.
    const QString name = QStringLiteral("Marie-Hélène de La Rochefoucauld-Liancourt d'Estissac et de Villeneuve");
    store().SetItem(QStringLiteral("name_0"), fw::Variant(name));
    store().SetItem(QStringLiteral("score_0"), fw::Variant(std::int32_t(408)));
    wnd::scores& t = scores();
    t.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.Visible(); }, kWait));
    const int wide = t.Width();
    EXPECT_GT(wide, 528);
    frame().setWindowState(Qt::WindowNoState);
    frame().setGeometry(QRect(QPoint(0, 0), QSize(700, 600)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().isMaximized() && frame().width() <= 700; }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.Width() < wide && view().rect().contains(t.FrameGeometry()); }, kWait))
        << "width " << t.Width() << ", frame at " << t.FrameGeometry().x() << " in a view " << view().width() << " wide";
}

}  // namespace
