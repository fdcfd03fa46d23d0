// The program under Debian's gdb, as a developer runs it: it gets to its event loop with the
// plug-in loaded, gdb listing the plug-in by its own file with its symbols read, and a SIGTERM
// passed through ends it with its normal quit, which gdb reports as a normal exit.
#include "eventually.h"
#include "prefs_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

QString realPath(const QString& path) {
    char* r = ::realpath(QFile::encodeName(path).constData(), nullptr);
    const QString s = r ? QFile::decodeName(r) : QString();
    std::free(r);
    return s;
}

// The process gdb started: a child of gdb running the program. Its id stays its own until gdb
// reaps it, which it does only once the program has ended.
pid_t inferiorOf(qint64 gdb, const QString& program) {
    if (gdb <= 0) return 0;
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : all) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold anything, the fields after its last ')' not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != gdb) continue;
        if (realPath(QStringLiteral("/proc/%1/exe").arg(pid)) == program) return pid;
    }
    return 0;
}

bool catches(pid_t pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

bool maps(pid_t pid, const QString& file) {
    QFile m(QStringLiteral("/proc/%1/maps").arg(pid));
    return m.open(QIODevice::ReadOnly) && m.readAll().contains(QFile::encodeName(file) + '\n');
}

TEST(Debugger, RunsTheProgramWithItsPluginToItsEventLoopAndANormalExit) {
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    ASSERT_FALSE(gdb.isEmpty()) << "gdb is missing: scripts/deps.sh test installs it";
    const QString program = realPath(QStringLiteral(QUORRIL_BINARY));
    const QString plugin = realPath(QStringLiteral(QUORRIL_PLUGIN_PATH));
    ASSERT_FALSE(program.isEmpty());
    ASSERT_FALSE(plugin.isEmpty());

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // No game at start-up: the program needs no port for this.
    ASSERT_TRUE(WritePrefsFile(config.filePath(QStringLiteral("Quorril prefs.")),
                               {{QStringLiteral("newGameAtStartup"), fw::Variant(false)}}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DEBUGINFOD_URLS"));
    // The leak check stops every thread through ptrace, which a traced program cannot: under a
    // debugger it fails the run whatever it finds. The suite's other runs of the program check leaks.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));

    QProcess debugger;
    debugger.setProcessEnvironment(env);
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    // No init file, nothing fetched from the network, no shell between gdb and the program; the
    // run stops once, when the plug-in is loaded, to list it.
    debugger.start(gdb, {QStringLiteral("-nx"), QStringLiteral("-batch"),
                         QStringLiteral("-ex"), QStringLiteral("set debuginfod enabled off"),
                         QStringLiteral("-ex"), QStringLiteral("set startup-with-shell off"),
                         QStringLiteral("-ex"), QStringLiteral("set pagination off"),
                         QStringLiteral("-ex"), QStringLiteral("handle SIGTERM nostop noprint pass"),
                         QStringLiteral("-ex"), QStringLiteral("catch load libBonjour"),
                         QStringLiteral("-ex"), QStringLiteral("run"),
                         QStringLiteral("-ex"), QStringLiteral("info sharedlibrary libBonjour"),
                         QStringLiteral("-ex"), QStringLiteral("delete"),
                         QStringLiteral("-ex"), QStringLiteral("continue"),
                         QStringLiteral("--args"), program});
    ASSERT_TRUE(debugger.waitForStarted(kEventuallyMs));
    // gdb ends the program with itself (it traces it with PTRACE_O_EXITKILL).
    auto failWith = [&debugger](const char* what) {
        if (debugger.state() == QProcess::Running) {
            debugger.kill();
            debugger.waitForFinished(kEventuallyMs);
        }
        return std::string(what) + "; gdb said:\n" + debugger.readAll().toStdString();
    };

    // In its event loop (its SIGTERM handler is in place by then), with the plug-in still mapped.
    pid_t inferior = 0;
    const bool ready = QTest::qWaitFor(
        [&] {
            if (debugger.state() != QProcess::Running) return true;
            if (!inferior) inferior = inferiorOf(debugger.processId(), program);
            return inferior && catches(inferior, SIGTERM);
        },
        kEventuallyMs) && debugger.state() == QProcess::Running;
    if (!ready) FAIL() << failWith("the program never got to its event loop under gdb");
    EXPECT_TRUE(maps(inferior, plugin)) << plugin.toStdString();
    // Still gdb's child: its id is its own.
    ASSERT_EQ(inferiorOf(debugger.processId(), program), inferior);
    ASSERT_EQ(::kill(inferior, SIGTERM), 0);
    if (!debugger.waitForFinished(kEventuallyMs)) FAIL() << failWith("the program did not end after SIGTERM");

    const QString said = QString::fromLocal8Bit(debugger.readAll());
    EXPECT_EQ(debugger.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(debugger.exitCode(), 0) << said.toStdString();
    // The catchpoint's report and gdb's list name the plug-in's own file, its symbols read.
    EXPECT_TRUE(said.contains(QStringLiteral("Inferior loaded ") + plugin + QLatin1Char('\n'))) << said.toStdString();
    bool listed = false;
    for (const QString& line : said.split(QLatin1Char('\n')))
        if (line.endsWith(QLatin1Char(' ') + plugin) && line.contains(QStringLiteral(" Yes "))) listed = true;
    EXPECT_TRUE(listed) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("/proc/"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("\\[Inferior 1 \\(process \\d+\\) exited normally\\]"))))
        << said.toStdString();
}

}  // namespace
