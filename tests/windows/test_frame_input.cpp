// Frames under a real hand and keyboard (openbox on a private display, real pointer and key
// events): a window that comes on screen partly out of the area's view brings the area's scroll
// bars with it, as a moved one does; the title-bar menu's « Déplacer » and « Taille » step a frame
// by the arrow keys, in the direction pressed, and never resize a window of fixed size; a press on
// a frame's rounded corner is that frame's, never the window's beneath; at any density a frame's
// outermost device pixels are its outline, and a press on them is the frame's, one beside them not.
#include "framework/application.h"
#include "framework/window.h"
#include "game/ia.h"
#include "shell/pref.h"
#include "shell/scores.h"
#include "windows/game.h"

#include "app_fixture.h"
#include "desktop_input.h"
#include "eventually.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Rects read in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height(); }

namespace {

constexpr int kWait = kEventuallyMs;

QString titleBarText(const char* english) { return QCoreApplication::translate("QMdiSubWindow", english); }

class FrameInputTest : public AppFixture {
protected:
    void SetUp() override {
        StartQuietApp();
        showMaximised(frame());
    }
    fw::Frame& frame() { return app->FrameWindow(); }
    QMdiArea& area() { return frame().Area(); }
    QWidget& view() { return *area().viewport(); }
    static QMdiSubWindow& subOf(fw::Window& w) { return *qobject_cast<QMdiSubWindow*>(&w.Host()); }
    bool barsUp() { return area().horizontalScrollBar()->isVisible() || area().verticalScrollBar()->isVisible(); }

    static void shown(QMdiSubWindow& s) { ASSERT_TRUE(QTest::qWaitFor([&] { return s.isVisible(); }, kWait)); }

    // Opens a frame's title-bar menu with a click on its icon, and chooses an entry in it.
    void chooseInTitleBarMenu(QMdiSubWindow& s, const QString& entry) {
        QStyleOptionTitleBar o;
        o.initFrom(&s);
        o.subControls = QStyle::SC_All;
        o.titleBarFlags = s.windowFlags();
        o.titleBarState = s.windowState();
        o.rect = QRect(0, 0, s.width(), s.style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, &s));
        const QPoint icon = s.style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarSysMenu, &s).center();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::widgetAt(s.mapToGlobal(icon)) == &s; }, kWait))
            << "the icon at " << icon.x() << "," << icon.y() << " is not the frame's";
        clickOn(&s, icon);
        QMenu* menu = s.systemMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kWait)) << "no title-bar menu";
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->isVisible() && a->text() == entry) chosen = a;
        ASSERT_TRUE(chosen) << entry.toStdString();
        clickOn(menu, menu->actionGeometry(chosen).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, kWait));
    }

    // Types a key and returns once the program has handled it.
    static void typeKey(const QString& key) {
        KeyReleaseCounter releases;
        qApp->installEventFilter(&releases);
        xdotool({QStringLiteral("key"), key});
        const bool handled = QTest::qWaitFor([&] { return releases.count > 0; }, kWait);
        qApp->removeEventFilter(&releases);
        ASSERT_TRUE(handled) << key.toStdString() << " never reached the program";
    }

    // The real screen's pixels over r (the area's coordinates), read from the X server once they
    // are what the area draws there. They are read in the frame's window: at a scale factor, its
    // place on the screen may fall between two of the program's pixels.
    QImage shownAt(QRect r) {
        const QImage drawn = view().grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect inWindow(view().mapTo(&frame(), r.topLeft()), r.size());
        QImage shown;
        const bool same = QTest::qWaitFor([&] {
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(frame().winId(), inWindow.x(), inWindow.y(), inWindow.width(), inWindow.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            return shown == drawn;
        }, kWait);
        EXPECT_TRUE(same) << "the screen never showed what the area draws at " << ::testing::PrintToString(r);
        return shown;
    }

    // What shows over r (the area's coordinates) without the frame f: the frames beneath it and
    // the area's background.
    QImage without(const QMdiSubWindow& f, QRect r) {
        const qreal ratio = view().devicePixelRatioF();
        QImage image((QSizeF(r.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(area().background().color());
        QPainter p(&image);
        for (QMdiSubWindow* s : area().subWindowList(QMdiArea::StackingOrder)) {
            if (s == &f) break;
            if (s->isVisible()) p.drawPixmap(s->pos() - r.topLeft(), s->grab());
        }
        return image;
    }

    // The top corners of the frames on screen that no other frame covers, as the real screen shows
    // them: their outer row and column are the frame's own edge, as it goes on past the corner,
    // or what lies beneath; never the light of a frame's background where the style rounds its
    // corners off. Notes which kinds of corner it saw: active or not, over a window or the area.
    void checkCorners(std::set<std::string>& kinds) {
        constexpr int kCorner = 6;  // the style rounds its corners within 5 pixels
        const QList<QMdiSubWindow*> order = area().subWindowList(QMdiArea::StackingOrder);
        for (int i = 0; i < order.size(); ++i) {
            QMdiSubWindow& f = *order[i];
            if (!f.isVisible() || f.isMinimized()) continue;
            for (const bool right : {false, true}) {
                const QRect square(right ? f.x() + f.width() - kCorner : f.x(), f.y(), kCorner, kCorner);
                const auto covers = [&](const QMdiSubWindow* s) { return s->isVisible() && s->geometry().intersects(square); };
                if (!view().rect().contains(square) || std::any_of(order.begin() + i + 1, order.end(), covers)) continue;
                const bool active = area().activeSubWindow() == &f;
                const bool overWindow = std::any_of(order.begin(), order.begin() + i, covers);
                const std::string kind = std::string(active ? "active" : "inactive") + (overWindow ? " over a window" : " over the area");
                const std::string where = f.windowTitle().toStdString() + (right ? " top right, " : " top left, ") + kind;
                kinds.insert(kind);
                // The frame's edge past the corner: its top row further in, its side lower down.
                const QImage own = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
                const int k = qRound(kCorner * f.devicePixelRatioF()), outer = right ? own.width() - 1 : 0;
                const QRgb top = own.pixel(right ? own.width() - 1 - k : k, 0);
                const QRgb side = own.pixel(outer, own.height() * f.contentsMargins().top() / f.height() / 2);
                const QImage shown = shownAt(square);
                const QImage under = without(f, square);
                ASSERT_EQ(shown.size(), QSize(k, k)) << where;
                const int edge = right ? k - 1 : 0;
                const auto wrong = [&]() -> std::string {
                    for (int j = 0; j < k; ++j)
                        for (const auto& [x, y, frame] : {std::tuple{j, 0, top}, std::tuple{edge, j, side}}) {
                            const QRgb seen = shown.pixel(x, y), below = under.pixel(x, y);
                            if (seen == frame || seen == below || (x == edge && y == 0 && (seen == top || seen == side))) continue;
                            return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + QColor(seen).name().toStdString()
                                   + ", neither the frame's " + QColor(frame).name().toStdString() + " nor what lies beneath, "
                                   + QColor(below).name().toStdString();
                        }
                    return {};
                };
                const std::string problem = wrong();
                EXPECT_EQ(problem, "") << where;
            }
        }
    }

    // The frame window's pixels on the X server's screen, as many as the device has.
    QImage screenOfTheFrame() {
        return QGuiApplication::primaryScreen()->grabWindow(frame().winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The device pixels of the frame window a sub-window covers: Qt puts its logical edges on the
    // nearest device pixels' boundaries.
    QRect onDevice(const QWidget& w) {
        const qreal ratio = frame().devicePixelRatioF();
        const QRect r(w.mapTo(&frame(), QPoint()), w.size());
        return QRect(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                     QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
    }

    // What is wrong with a frame's outline in a picture of the frame window: its right column
    // matches its left one row for row (the title bar's edge beside the bar, the border below),
    // its top row is all the bar's edge and its bottom row all the border's, and none of it is a
    // background, the window's or the area's. Empty when nothing is.
    std::string outlineProblem(const QImage& screen, const QRect& d, const QWidget& w) {
        const auto at = [&](int x, int y) { return QColor(screen.pixel(x, y)).name().toStdString(); };
        const auto where = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
        const QRgb backgrounds[] = {w.palette().color(QPalette::Window).rgb(), area().background().color().rgb()};
        for (int y = d.top(); y <= d.bottom(); ++y) {
            if (std::count(std::begin(backgrounds), std::end(backgrounds), screen.pixel(d.left(), y)))
                return "its left column at " + where(d.left(), y) + " is a background, " + at(d.left(), y);
            if (screen.pixel(d.right(), y) != screen.pixel(d.left(), y))
                return "its right column at " + where(d.right(), y) + " is " + at(d.right(), y) + ", its left one " + at(d.left(), y);
        }
        for (const int y : {d.top(), d.bottom()})
            for (int x = d.left(); x <= d.right(); ++x)
                if (screen.pixel(x, y) != screen.pixel(d.left(), y))
                    return "its " + std::string(y == d.top() ? "top" : "bottom") + " row at " + where(x, y) + " is " + at(x, y) + ", not " +
                           at(d.left(), y);
        return {};
    }

    // Drags with the left button from one device pixel of the frame window to another, in steps,
    // as a hand does; returns once the release has reached the program.
    void dragOnDevice(QPoint from, QPoint to, int steps = 8) {
        const QString window = QString::number(frame().winId());
        drag(from, to, steps, [&](QPoint p) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--"), QString::number(p.x()),
                     QString::number(p.y())});
        });
    }
};

// The top ten, placed so that 200 px of it stick out of the view at the right, comes on screen
// each way a window does: for the first time, again after « Fermer » only hid it, and restored
// from its minimised bar. Each time, the area's horizontal scroll bar reaches what is cut off.
TEST_F(FrameInputTest, AWindowComingOnScreenPartlyOutOfViewBringsTheScrollBars) {
    wnd::scores& t = scores();
    QMdiSubWindow& s = subOf(t);
    const auto pastTheEdge = [&] { return s.x() + s.width() - view().width(); };
    // By its title bar, in view, first back a little, then out until 200 px stick out.
    const auto dragPastTheEdge = [&] {
        for (const int out : {150, 200}) {
            const QPoint grip(std::min(s.width(), view().width() - s.x()) / 2, s.contentsMargins().top() / 2);
            drag(s.mapToGlobal(grip), s.mapToGlobal(grip + QPoint(out - pastTheEdge(), 0)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return pastTheEdge() == out; }, kWait)) << "sticks out by " << pastTheEdge();
        }
    };
    const auto barShown = [&] { return QTest::qWaitFor([&] { return area().horizontalScrollBar()->isVisible(); }, kWait); };

    struct Case {
        const char* name;
        std::function<void()> before;  // with the window on screen, past the edge
        std::function<void()> again;   // takes it off screen and brings it back
    };
    const Case cases[] = {
        {"shown again after Ctrl+W", [] {},
         [&] {
             typeKey(QStringLiteral("ctrl+w"));
             ASSERT_TRUE(QTest::qWaitFor([&] { return s.isHidden() && !barsUp(); }, kWait));
             typeKey(QStringLiteral("ctrl+t"));
         }},
        {"restored from its minimised bar", [] {},
         [&] {
             ASSERT_NO_FATAL_FAILURE(chooseInTitleBarMenu(s, titleBarText("Mi&nimize")));
             ASSERT_TRUE(QTest::qWaitFor([&] { return s.isMinimized() && !barsUp(); }, kWait));
             ASSERT_NO_FATAL_FAILURE(chooseInTitleBarMenu(s, titleBarText("&Restore")));
         }},
    };

    // The first time: placed by its code before it opens.
    t.SetTop(40);
    t.SetLeft(view().width() - 300);
    ASSERT_FALSE(s.isVisible());
    typeKey(QStringLiteral("ctrl+t"));
    ASSERT_NO_FATAL_FAILURE(shown(s));
    EXPECT_GT(pastTheEdge(), 0);
    EXPECT_TRUE(barShown()) << "first shown: no scroll bar";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(dragPastTheEdge());
        ASSERT_TRUE(barShown());
        ASSERT_NO_FATAL_FAILURE(c.again());
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.isVisible() && !s.isMinimized(); }, kWait));
        EXPECT_EQ(pastTheEdge(), 200) << "it came back elsewhere";
        EXPECT_TRUE(barShown()) << "no scroll bar";
    }
}

// « Déplacer » in a frame's title-bar menu, then the arrow keys: each press moves the frame one
// step in the direction pressed, and keeps its size, fixed (« Préférences ») or not (« IA »);
// « Taille » on « IA » grows and shrinks it by the same steps. Return or Escape ends it: an arrow
// key then moves nothing.
TEST_F(FrameInputTest, TheArrowKeysStepAFrameInTheDirectionPressed) {
    struct Case {
        const char* name;
        std::function<fw::Window&()> open;
        const char* entry;  // Qt's English text
        bool moves;
        const char* endKey;
    };
    const Case cases[] = {
        {"Préférences, Déplacer", [] () -> fw::Window& { return pref(); }, "&Move", true, "Return"},
        {"IA, Déplacer", [] () -> fw::Window& { return ia(); }, "&Move", true, "Escape"},
        {"IA, Taille", [] () -> fw::Window& { return ia(); }, "&Size", false, "Return"},
    };
    struct Press {
        const char* key;
        QPoint by;
    };
    const Press presses[] = {{"Right", {1, 0}}, {"Right", {1, 0}}, {"Down", {0, 1}}, {"Left", {-1, 0}}, {"Up", {0, -1}}, {"Down", {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Window& w = c.open();
        w.Show();
        QMdiSubWindow& s = subOf(w);
        ASSERT_NO_FATAL_FAILURE(shown(s));
        // « IA » opens small: room for its steps.
        if (w.minimumSize() != w.maximumSize()) s.resize(s.size().expandedTo(QSize(400, 300)));
        s.move((view().width() - s.width()) / 2, (view().height() - s.height()) / 2);
        const QSize content = w.size();
        ASSERT_NO_FATAL_FAILURE(chooseInTitleBarMenu(s, titleBarText(c.entry)));
        const int step = s.keyboardSingleStep();
        QRect expected = s.geometry();
        for (const Press& p : presses) {
            SCOPED_TRACE(p.key);
            const QPoint by = p.by * step;
            if (c.moves) {
                expected.translate(by);
            } else {
                expected.setSize(expected.size() + QSize(by.x(), by.y()));
            }
            ASSERT_NO_FATAL_FAILURE(typeKey(QString::fromLatin1(p.key)));
            // A wrong step stops the case: each further key would wait the whole ceiling too.
            ASSERT_TRUE(QTest::qWaitFor([&] { return s.geometry() == expected; }, kWait))
                << "at " << s.x() << "," << s.y() << " " << s.width() << "x" << s.height() << ", expected " << expected.x() << ","
                << expected.y() << " " << expected.width() << "x" << expected.height();
            if (c.moves) {
                EXPECT_EQ(w.size(), content);
            }
            expected = s.geometry();
        }
        ASSERT_NO_FATAL_FAILURE(typeKey(QString::fromLatin1(c.endKey)));
        ASSERT_NO_FATAL_FAILURE(typeKey(QStringLiteral("Right")));
        EXPECT_EQ(s.geometry(), expected) << "the keys still move it after " << c.endKey;
        EXPECT_TRUE(w.Visible()) << c.endKey << " went on to the window";
        w.SetVisible(false);
    }
}

// A frame's corner, which the style would round off and leave to the window beneath, is drawn by
// the frame and takes its presses: a press there neither resizes nor raises the window beneath,
// and the corner of a frame the user may resize resizes it.
TEST_F(FrameInputTest, APressOnAFramesCornerIsThatFramesOwn) {
    fw::Window& g = game();
    g.Show();
    QMdiSubWindow& gs = subOf(g);
    ASSERT_NO_FATAL_FAILURE(shown(gs));
    struct Case {
        const char* name;
        std::function<fw::Window&()> top;
        std::function<fw::Window&()> beneath;
        // Where the top frame goes, from the frame beneath's geometry and the top one's size.
        std::function<QPoint(QRect, QSize)> place;
        std::function<QPoint(QSize)> corner;
        QPoint by;
        QSize growth;  // of the top frame, when it may be resized
    };
    const auto topLeft = [](QSize) { return QPoint(0, 0); };
    const auto topRight = [](QSize s) { return QPoint(s.width() - 1, 0); };
    std::set<std::string> kinds;
    const Case cases[] = {
        // Its rounded corner right over the right edge of « IA ».
        {"Préférences over the edge of IA", [] () -> fw::Window& { return pref(); }, [] () -> fw::Window& { return ia(); },
         [](QRect b, QSize s) { return QPoint(b.right() - s.width() + 1, b.top() + 50); }, topRight, {40, -30}, {0, 0}},
        // Its left corner over the game, its right one over the area.
        {"the top ten over the game", [] () -> fw::Window& { return scores(); }, [&g] () -> fw::Window& { return g; },
         [this](QRect b, QSize s) { return QPoint(std::min(b.right() - 100, view().width() - s.width() - 20), b.top() + 60); }, topLeft,
         {-30, -20}, {0, 0}},
        {"IA over the game", [] () -> fw::Window& { return ia(); }, [&g] () -> fw::Window& { return g; },
         [](QRect b, QSize) { return b.topLeft() + QPoint(60, 60); }, topLeft, {-30, -20}, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Window& beneath = c.beneath();
        fw::Window& top = c.top();
        QMdiSubWindow& b = subOf(beneath);
        QMdiSubWindow& t = subOf(top);
        beneath.Show();
        if (&beneath == &ia()) b.setGeometry(40, 40, 530, 400);
        top.Show();
        ASSERT_NO_FATAL_FAILURE(shown(b));
        ASSERT_NO_FATAL_FAILURE(shown(t));
        t.move(c.place(b.geometry(), t.size()));
        const QPoint corner = c.corner(t.size());
        ASSERT_TRUE(b.geometry().contains(t.geometry().topLeft() + corner));
        ASSERT_TRUE(QTest::qWaitFor([&] { return area().activeSubWindow() == &t; }, kWait)) << qPrintable(activeTitle());
        const QRect beneathBefore = b.geometry(), topBefore = t.geometry();
        // The corners on screen, this frame's and those of the frames beneath it, show the frames'
        // edges; and what the screen shows at the pixel pressed is the top frame's own drawing,
        // not the window beneath.
        ASSERT_NO_FATAL_FAILURE(checkCorners(kinds));
        const QRect pressed(t.geometry().topLeft() + corner, QSize(1, 1));
        const QRgb seen = shownAt(pressed).pixel(0, 0);
        const QRgb own = t.grab(QRect(corner, QSize(1, 1))).toImage().pixel(0, 0);
        const QRgb under = without(t, pressed).pixel(0, 0);
        ASSERT_NE(own, under) << "the two frames draw that pixel alike: the case shows nothing";
        EXPECT_EQ(seen, own) << "the corner shows " << std::hex << seen << ", the window beneath's " << under;

        ASSERT_NO_FATAL_FAILURE(drag(t.mapToGlobal(corner), t.mapToGlobal(corner + c.by), 8));
        EXPECT_EQ(b.geometry(), beneathBefore) << "the window beneath changed";
        EXPECT_EQ(area().activeSubWindow(), &t) << "active: " << qPrintable(activeTitle());
        const QList<QMdiSubWindow*> order = area().subWindowList(QMdiArea::StackingOrder);
        EXPECT_GT(order.indexOf(&t), order.indexOf(&b)) << "the window beneath came to the front";
        if (c.growth.isEmpty()) {
            EXPECT_EQ(t.geometry(), topBefore);
        } else {
            // At a scale factor the program's window may sit between two logical pixels of the
            // X screen, and Qt 6.8 rounds the press and the last move of the drag apart there:
            // the frame may grow a pixel more or less than the pointer moved.
            const int slack = t.devicePixelRatioF() == 1 ? 0 : 1;
            const QSize expected = topBefore.size() + c.growth;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return std::abs(t.width() - expected.width()) <= slack && std::abs(t.height() - expected.height()) <= slack;
            }, kWait)) << t.width() << "x" << t.height() << ", expected " << expected.width() << "x" << expected.height();
        }
        top.SetVisible(false);
        if (&beneath != &g) beneath.SetVisible(false);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"active over a window", "active over the area", "inactive over a window", "inactive over the area"}));
}

// A frame's outline is its outermost device pixels at any density, its last column and row among
// them (at 2x they showed the window's background, and a press there went to the window beneath):
// the screen shows them as the frame draws its left side and its top, active or not. A press on
// one of them is the frame's and resizes « IA »; a press on a device pixel just beside it is what
// lies beneath, the area, and leaves the frame as it was.
TEST_F(FrameInputTest, AFramesOutermostPixelsAreItsOutlineAndTakeItsPresses) {
    fw::Window& w = ia();
    fw::Window& other = pref();
    w.Show();
    other.Show();
    QMdiSubWindow& s = subOf(w);
    QMdiSubWindow& o = subOf(other);
    ASSERT_NO_FATAL_FAILURE(shown(s));
    ASSERT_NO_FATAL_FAILURE(shown(o));
    // Apart, over the area, both in its view; « IA » at odd places, between two device pixels at
    // fractional densities.
    const QRect placed(31, 29, 401, 301);
    o.move(placed.right() + 41, 40);
    s.setGeometry(placed);
    w.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area().activeSubWindow() == &s; }, kWait)) << qPrintable(activeTitle());
    ASSERT_TRUE(view().rect().contains(o.geometry()) && view().rect().contains(placed.adjusted(-20, -20, 20, 20)));
    for (QMdiSubWindow* f : {&s, &o}) {
        SCOPED_TRACE(f->windowTitle().toStdString() + (f == &s ? ", active" : ", inactive"));
        std::string problem;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (problem = outlineProblem(screenOfTheFrame(), onDevice(*f), *f)).empty(); }, kWait))
            << problem;
    }

    // Drags of 20 logical pixels, outwards.
    const QRect d = onDevice(s);
    const int step = qRound(20 * frame().devicePixelRatioF());
    const QPoint middle = d.center();
    struct Case {
        const char* name;
        QPoint pressed;  // a device pixel of the frame window
        QPoint by;       // the drag, in device pixels
        QSize growth;    // of the frame; none for a press that is not the frame's
    };
    const Case cases[] = {
        {"its right column", {d.right(), middle.y()}, {step, 0}, {20, 0}},
        {"its bottom row", {middle.x(), d.bottom()}, {0, step}, {0, 20}},
        {"its left column", {d.left(), middle.y()}, {-step, 0}, {20, 0}},
        {"beside its right column", {d.right() + 1, middle.y()}, {step, 0}, {}},
        {"under its bottom row", {middle.x(), d.bottom() + 1}, {0, step}, {}},
        {"beside its left column", {d.left() - 1, middle.y()}, {-step, 0}, {}},
        {"over its top row", {middle.x(), d.top() - 1}, {0, -step}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setGeometry(placed);
        ASSERT_NO_FATAL_FAILURE(dragOnDevice(c.pressed, c.pressed + c.by));
        if (c.growth.isValid()) {
            // The press and the drag's last move may round a pixel apart at a scale factor (see
            // APressOnAFramesCornerIsThatFramesOwn).
            const int slack = frame().devicePixelRatioF() == 1 ? 0 : 1;
            const QSize grown = s.size() - placed.size();
            EXPECT_TRUE(std::abs(grown.width() - c.growth.width()) <= slack && std::abs(grown.height() - c.growth.height()) <= slack)
                << "grew by " << grown.width() << "x" << grown.height();
        } else {
            EXPECT_EQ(s.geometry(), placed);
        }
    }
    w.SetVisible(false);
    other.SetVisible(false);
}

}  // namespace
