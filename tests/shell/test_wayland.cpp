// The program on a Wayland desktop whose compositor goes away (the session ends, the compositor
// crashes): Qt's Wayland client ends the process on the spot, past every quit of the program's
// own, so what the run changed must already be in the preferences file by then.
//
// The test runs beside a compositor of its own (tests/support/with-weston.sh) on the offscreen
// platform, and starts itself again as the program: the application object on the Wayland
// platform, driven through the accessibility interface an assistive tool uses (the actions that
// AT-SPI calls), in a process of its own for the compositor to take down.
#include "framework/application.h"
#include "framework/timer.h"
#include "shell/app.h"
#include "shell/preferences.h"

#include "child.h"
#include "eventually.h"
#include "prefs_file.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Set in the program's process: the preferences folder it runs with.
constexpr const char* kProgramConfig = "QUORRIL_WAYLAND_PROGRAM";
// What the program prints once its change is due in the file.
constexpr const char* kSavedLine = "quorril-test: the change is saved\n";

Preferences readFile(const QString& path) {
    Preferences p;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) p.Deserialise(f.readAll());
    return p;
}

// The first interface below iface, depth first, that match accepts; the bounds keep a broken tree
// from running away.
QAccessibleInterface* findIn(QAccessibleInterface* iface, const std::function<bool(QAccessibleInterface*)>& match, int depth = 0) {
    if (!iface || depth > 40) return nullptr;
    if (match(iface)) return iface;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* found = findIn(iface->child(i), match, depth + 1)) return found;
    return nullptr;
}

QAccessibleInterface* menuItem(const QString& name) {
    return findIn(QAccessible::queryAccessibleInterface(&App().FrameWindow()), [&](QAccessibleInterface* i) {
        return i->role() == QAccessible::MenuItem && i->text(QAccessible::Name) == name;
    });
}

// Audio > « Bruitage » as an assistive tool chooses it: the Audio menu opens (its items are
// enabled for the window in front then), then the item is pressed. Answers once it was.
bool chooseBruitage() {
    QAccessibleInterface* audio = menuItem(QStringLiteral("Audio"));
    if (!audio || !audio->actionInterface()) return false;
    audio->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QAccessibleInterface* item = menuItem(QStringLiteral("Bruitage"));
    if (!item || !item->actionInterface() || item->state().disabled) return false;
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// The program's process: it runs until its compositor goes, which ends it from inside Qt. Once
// its change is due in the file (the timed write the change started has run), it says so on
// stdout: the file itself is read only after the compositor's end.
TEST(WaylandProgram, RunsUntilItsCompositorGoes) {
    if (!qEnvironmentVariableIsSet(kProgramConfig)) GTEST_SKIP() << "the program's side of WaylandSession";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    qputenv("XDG_CONFIG_HOME", qgetenv(kProgramConfig));
    auto* app = new shell::App();
    shell::Prepare(*app);
    auto* driver = new QTimer(app);
    driver->setInterval(50);
    QObject::connect(driver, &QTimer::timeout, [driver, app, chosen = false]() mutable {
        if (!fw::Application::Current() || !app->prefs) return;
        if (!chosen) {
            chosen = chooseBruitage();
            return;
        }
        const auto* save = app->findChild<fw::Timer*>(QStringLiteral("PrefsSave"));
        if (!save || save->Mode() != fw::Timer::ModeOff) return;
        driver->stop();
        std::fputs(kSavedLine, stdout);
        std::fflush(stdout);
    });
    driver->start();
    app->Run();
    std::fprintf(stderr, "the event loop returned with the compositor still there\n");
    std::_Exit(3);
}

TEST(WaylandSession, TheCompositorGoingAwayLeavesTheRunsChangesInTheFile) {
    if (!qEnvironmentVariableIsSet("QUORRIL_WESTON_CTL")) GTEST_SKIP() << "run through tests/support/with-weston.sh";
    if (qEnvironmentVariableIsSet(kProgramConfig)) GTEST_SKIP();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString file = config.filePath(QStringLiteral("Quorril prefs."));
    // The start-up game against the computer, without its music.
    ASSERT_TRUE(WritePrefsFile(file, {{QStringLiteral("sndAmbiance"), fw::Variant(false)}}));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QString::fromLatin1(kProgramConfig), config.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WaylandProgram.*")});
    ASSERT_TRUE(program.waitForStarted(kEventuallyMs));

    // The sound effects go off while the program runs on; it tells when that is due in the file.
    QByteArray said;
    ASSERT_EVENTUALLY([&] {
        said += program.readAllStandardOutput();
        return said.contains(kSavedLine) || program.state() != QProcess::Running;
    }());
    ASSERT_TRUE(said.contains(kSavedLine)) << said.toStdString();
    ASSERT_EQ(program.state(), QProcess::Running);

    ASSERT_EQ(QProcess::execute(qEnvironmentVariable("QUORRIL_WESTON_CTL"), {QStringLiteral("kill")}), 0);
    ASSERT_TRUE(program.waitForFinished(kEventuallyMs)) << "still running after its compositor went";
    if (program.state() != QProcess::NotRunning) signalChild(program, SIGKILL);
    // Qt's own end, not a crash nor the program's event loop returning.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 3);

    // Only now, with the program and its compositor gone, is the file read.
    const Preferences written = readFile(file);
    EXPECT_TRUE(written.HasKey(QStringLiteral("sndBruitage")) && !written.GetBooleanItem(QStringLiteral("sndBruitage")));
    EXPECT_FALSE(written.GetBooleanItem(QStringLiteral("sndAmbiance")));
    EXPECT_TRUE(written.GetBooleanItem(QStringLiteral("sndEndgame")));
    EXPECT_EQ(written.GetIntegerItem(QStringLiteral("difficulty")), 3);
    // Nothing but the file is left in the folder: no temporary file of a write cut short.
    EXPECT_EQ(QDir(config.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Quorril prefs.")});
}

}  // namespace
