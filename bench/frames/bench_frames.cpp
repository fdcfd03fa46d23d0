// What the frames' own drawing (framework/subwindow.cpp) costs a repaint, against the drawing of
// the style it stands in front of (fw::detail::SetStockFrameDrawing): « IA » resized a pixel at a
// time, and the credits of « À propos » stepping, each step repainted at once. The program runs as
// for a user (its application object, its frame and windows) on the offscreen platform, so that
// what is counted is the program's own work; QT_SCALE_FACTOR, when set, scales it.
//
// The program runs again under callgrind, which counts the instructions of each sample; without
// valgrind, the samples take the process's CPU time instead. The two drawings alternate sample by
// sample, and the figure is the ratio of their medians (ours / the style's own).
//   bench_frames
#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/menu.h"
#include "framework/subwindow.h"
#include "framework/system.h"
#include "framework/timer.h"
#include "framework/thread.h"
#include "framework/window.h"
#include "game/ia.h"
#include "info/about.h"
#include "net/twin.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "bench/support/start_prefs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPairs = 15;         // samples of each drawing, alternating
constexpr int kStepsPerSample = 8;  // repaints in one sample

const char* const kScenarios[][2] = {
    {"resize", "resizing « IA »"}, {"whole", "« IA » repainted whole"}, {"credits", "the credits of « À propos »"}};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A sample's label: its scenario and the drawing it ran with.
std::string Label(const std::string& scenario, bool stock) { return scenario + (stock ? "-stock" : "-ours"); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const std::map<std::string, std::vector<double>>& samples, bool instructions) {
    std::printf("%s per repaint (median of %d samples of %d repaints each, the two drawings alternating):\n",
                instructions ? "instructions" : "CPU microseconds", kPairs, kStepsPerSample);
    for (const auto& [key, name] : kScenarios) {
        const auto ours = samples.find(Label(key, false)), stock = samples.find(Label(key, true));
        if (ours == samples.end() || stock == samples.end() || ours->second.empty() || stock->second.empty()) {
            std::printf("  %s: not measured\n", name);
            continue;
        }
        const double scale = (instructions ? 1.0 : 1e6) / kStepsPerSample;
        const double o = Median(ours->second) * scale, s = Median(stock->second) * scale;
        // How far the samples of one drawing lie from their median: the noise the ratio stands in.
        double spread = 0;
        for (const auto* v : {&ours->second, &stock->second}) {
            const double m = Median(*v);
            for (const double x : *v) spread = std::max(spread, m > 0 ? std::abs(x / m - 1) : 0);
        }
        std::printf("  %s: %.0f with the frames' drawing, %.0f with the style's own: ratio %.4f (goal: at most 1.01)\n", name, o, s,
                    s > 0 ? o / s : 0);
        std::printf("    every sample within %.2f %% of its drawing's median\n", 100 * spread);
    }
}

// Handles the posted events (the layout, the repaint and its flush) until none is left.
void Settle() {
    for (int k = 0; k < 3; ++k) QCoreApplication::sendPostedEvents();
}

// Takes the samples, with the program running; returns the CPU times it took when not under
// valgrind (callgrind keeps its own counts).
void Measure(std::map<std::string, std::vector<double>>& samples) {
    const bool callgrind = RUNNING_ON_VALGRIND;
    const auto sample = [&](const std::string& label, const std::function<void()>& step) {
        if (callgrind) {
            CALLGRIND_ZERO_STATS;
            for (int k = 0; k < kStepsPerSample; ++k) step();
            CALLGRIND_DUMP_STATS_AT(label.c_str());
        } else {
            const double t0 = CpuSeconds();
            for (int k = 0; k < kStepsPerSample; ++k) step();
            samples[label].push_back(CpuSeconds() - t0);
        }
    };
    // Each sample starts with a step of its own drawing that is not counted.
    const auto pairs = [&](const std::string& scenario, const std::function<void()>& step, const std::function<void()>& before) {
        for (int k = 0; k < 2 * kPairs; ++k) {
            const bool stock = k % 2;
            fw::detail::SetStockFrameDrawing(stock);
            if (before) before();
            step();
            sample(Label(scenario, stock), step);
        }
        fw::detail::SetStockFrameDrawing(false);
    };
    if (callgrind) CALLGRIND_START_INSTRUMENTATION;

    // « IA », grown and shrunk a pixel each way in turn, as a drag on its corner does.
    fw::Window& w = ia();
    w.Show();
    auto& s = static_cast<QMdiSubWindow&>(w.Host());
    s.setGeometry(40, 40, 420, 320);
    Settle();
    int by = 1;
    pairs("resize", [&] {
        s.resize(s.width() + by, s.height() + by);
        by = -by;
        Settle();
    }, {});
    // Its whole frame, title bar and all, as when it comes to the front.
    pairs("whole", [&] {
        s.repaint();
        Settle();
    }, {});
    w.SetVisible(false);
    Settle();

    // The credits, their producer stopped: the frames it would make are made before each sample,
    // and each step puts one on the canvas, as the display timer does.
    wnd::about& a = about();
    a.Shower->SetMode(fw::Timer::ModeOff);
    a.Relauncher->SetMode(fw::Timer::ModeOff);
    a.stop = true;
    a.Buffering->Wait();
    a.tab.Clear();
    Settle();
    pairs("credits", [&] {
        if (fw::PictureRef frame = a.tab.TakeFront()) a.Canvas1->SetBackdrop(std::move(frame));
        Settle();
    }, [&] {
        for (int k = 0; k <= kStepsPerSample; ++k) a.RenderFrame();
    });
    if (callgrind) CALLGRIND_STOP_INSTRUMENTATION;
}

// Runs the program, takes the samples once the credits scroll, and quits.
int RunProgram(int argc, char** argv, std::map<std::string, std::vector<double>>& samples) {
    QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    const QString screens = config.filePath(QStringLiteral("screen.json"));
    {
        QFile f(screens);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toUtf8().constData(), 1);
    int status = 0;
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    fw::SetURLHandler([](const QString&) {});
    // No game at start-up and no sound: only the pictures are measured.
    WriteStartPreferences({{"newGameAtStartup", false}, {"sndAmbiance", false}, {"sndBruitage", false}});
    auto* app = new shell::App();
    shell::Prepare(*app);
    // Once the splash is gone the credits open; the samples start once they scroll.
    QTimer poll;
    int phase = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (phase == 0 && !twin().Visible()) {
            phase = 1;
            shell::TheMenu().Choose(QStringLiteral("AppleAproposdeTarvelle4"));
        } else if (phase == 1 && !::about().first) {
            phase = 2;
            poll.stop();
            Measure(samples);
            app->Quit();
        }
    });
    poll.start(100);
    status = app->Run();
    app->Finalise();
    shell::ReleaseMenu();
    delete app;
    return status;
}

bool OnPath(const char* tool) {
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray& dir : path.split(':'))
        if (!dir.isEmpty() && ::access((dir + '/' + tool).constData(), X_OK) == 0) return true;
    return false;
}

// Runs this program again under callgrind and reads the count of each sample from its dumps.
bool CountUnderCallgrind(std::map<std::string, std::vector<double>>& samples) {
    QTemporaryDir out;
    const std::string file = out.filePath(QStringLiteral("callgrind.out")).toStdString();
    const std::string outArg = "--callgrind-out-file=" + file;
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::execlp("valgrind", "valgrind", "-q", "--tool=callgrind", "--instr-atstart=no", outArg.c_str(), self.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    const QString trigger = QStringLiteral("desc: Trigger: Client Request: ");
    for (const QFileInfo& dump : QDir(out.path()).entryInfoList(QDir::Files)) {
        QFile f(dump.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        std::string label;
        double count = -1;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(trigger)) label = line.mid(trigger.size()).toStdString();
            if (line.startsWith(QLatin1String("summary:")) || line.startsWith(QLatin1String("totals:")))
                count = line.section(QLatin1Char(' '), 1, 1).toDouble();
        }
        if (!label.empty() && count >= 0) samples[label].push_back(count);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::vector<double>> samples;
    if (RUNNING_ON_VALGRIND) return RunProgram(argc, argv, samples);
    if (OnPath("valgrind")) {
        std::printf("frames: counting under callgrind (a few minutes)\n");
        std::fflush(stdout);
        if (!CountUnderCallgrind(samples)) {
            std::printf("frames: the run under callgrind failed; nothing measured\n");
            return 1;
        }
        Report(samples, true);
        return 0;
    }
    std::printf("frames: valgrind is missing (valgrind): timed by the CPU clock instead\n");
    const int status = RunProgram(argc, argv, samples);
    Report(samples, false);
    return status;
}
