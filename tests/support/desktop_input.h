#pragma once
// For DESKTOP tests (tests/support/with-desktop.sh): real pointer and key events, through the X
// server and the window manager, as a user's hand makes them.
#include "framework/application.h"
#include "eventually.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>

inline void xdotool(const QStringList& args) { ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0); }
// Where xdotool puts the pointer for a point of the program's screen: there, on the X server's
// screen, at scale factor 1. At another, the X server counts device pixels, and a window's place
// there may fall between two of the program's pixels: the point is given within the window under
// it.
inline QStringList onScreen(QPoint global) {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QWidget* window = ratio == 1 ? nullptr : QApplication::topLevelAt(global);
    if (!window) return {QStringLiteral("--"), QString::number(global.x()), QString::number(global.y())};
    const QPointF local = QPointF(global - window->mapToGlobal(QPoint())) * ratio;
    return {QStringLiteral("--window"), QString::number(window->winId()), QStringLiteral("--"), QString::number(qRound(local.x())),
            QString::number(qRound(local.y()))};
}
inline void moveTo(QPoint global) { xdotool(QStringList{QStringLiteral("mousemove")} + onScreen(global)); }
inline void clickAt(QPoint global) { xdotool(QStringList{QStringLiteral("mousemove")} + onScreen(global) + QStringList{QStringLiteral("click"), QStringLiteral("1")}); }
inline void clickOn(QWidget* w, QPoint at) { clickAt(w->mapToGlobal(at)); }

// Counts the mouse releases that reach the program's windows from the window manager.
struct ReleaseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o->isWindowType() && e->type() == QEvent::MouseButtonRelease) ++count;
        return false;
    }
};

// Counts the key releases that reach the program's windows: a key has been handled once its
// release came.
struct KeyReleaseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o->isWindowType() && e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) ++count;
        return false;
    }
};

// Drags with the left button as a hand does: pressed at from, moved to to in small steps,
// released; returns once the release has reached the program. move puts the pointer on a point
// (moveTo by default: the program's global logical coordinates).
template <typename Move = void (*)(QPoint)>
inline void drag(QPoint from, QPoint to, int steps = 12, Move move = moveTo) {
    ReleaseCounter releases;
    qApp->installEventFilter(&releases);
    move(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int k = 1; k <= steps; ++k) move(from + (to - from) * k / steps);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const bool released = QTest::qWaitFor([&] { return releases.count > 0; }, kEventuallyMs);
    qApp->removeEventFilter(&releases);
    ASSERT_TRUE(released) << "the release never reached the program";
}

// Clicks a control that takes the keys (a check box ticks at the release, which comes after the
// keys went to it); returns once the release has come and the control has them.
inline void clickToFocus(QWidget* w) {
    ReleaseCounter released;
    qApp->installEventFilter(&released);
    clickOn(w, w->rect().center());
    const bool came = QTest::qWaitFor([&] { return released.count > 0 && w->hasFocus(); }, kEventuallyMs);
    qApp->removeEventFilter(&released);
    ASSERT_TRUE(came) << "the click on " << qPrintable(w->objectName()) << " never came";
}

// The frame maximised by the window manager, its area taking most of the screen, and active.
inline void showMaximised(fw::Frame& frame) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    frame.Maximize();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventuallyMs));
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized() && frame.Area().viewport()->height() > screenHeight - 130; }, kEventuallyMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isActiveWindow(); }, kEventuallyMs));
}

// Chooses a menu item with real clicks: its menu's title in the frame's bar, then the item.
inline void choose(fw::Frame& frame, const QString& title, const QString& item) {
    QMenuBar* bar = frame.menuBar();
    QAction* menuAction = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title) menuAction = a;
    ASSERT_TRUE(menuAction && menuAction->menu()) << title.toStdString();
    // Once the window manager has put the frame where it stays, the title is under the pointer.
    const QPoint at = bar->actionGeometry(menuAction).center();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::widgetAt(bar->mapToGlobal(at)) == bar; }, kEventuallyMs));
    clickOn(bar, at);
    QMenu* menu = menuAction->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kEventuallyMs));
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == item) chosen = a;
    ASSERT_TRUE(chosen) << item.toStdString();
    clickOn(menu, menu->actionGeometry(chosen).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, kEventuallyMs));
}
