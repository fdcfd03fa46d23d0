// The application object: start-up defaults, the end-of-game signal, the preferences file
// written a moment after each burst of changes, and the quit sequence that writes it again after
// every window's close request.
#include "framework/sound.h"
#include "framework/socket.h"
#include "framework/timer.h"
#include "framework/window.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "game/ia.h"
#include "net/serveur.h"
#include "net/twin.h"
#include "shell/pref.h"
#include "shell/preferences.h"
#include "shell/scores.h"
#include "sprites/kxmap.h"
#include "sprites/resources.h"
#include "windows/game.h"

#include "app_fixture.h"
#include "eventually.h"
#include "prefs_file.h"
#include "qstring_print.h"
#include "stderr_capture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class AppTest : public AppFixture {
protected:
    void SetUp() override {
        QFile::remove(Preferences::FilePath());
        fw::TCPSocket::SetListenAddress(QStringLiteral("127.0.0.1"));
        StartApp();
        app->prefs.reset();  // as before the Open event
    }
    void TearDown() override {
        StopApp();
        QFile::remove(Preferences::FilePath());
    }
    // A store as the next run would load it.
    static Preferences reloaded() {
        Preferences p;
        p.LoadPrefs();
        return p;
    }
};

TEST_F(AppTest, FirstStartStoresTheNineDefaultsAndChecksTheAudioItems) {
    app->Event_Open();
    Preferences& p = *app->prefs;
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("sndAmbiance")));
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("sndBruitage")));
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("sndEndgame")));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("sndEndgameType")), 1);
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("iaMessage")));
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("newGameAtStartup")));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("newGameStartupColor")), -1);
    EXPECT_FALSE(p.GetBooleanItem(QStringLiteral("clickForJeton")));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("difficulty")), 3);
    EXPECT_TRUE(p.GetItem(QStringLiteral("score_0")).IsNil());
    EXPECT_TRUE(AudioBruitage().Checked());
    EXPECT_TRUE(AudioMusiqueambiante().Checked());
    EXPECT_TRUE(AudioSonfindepartie().Checked());
}

TEST_F(AppTest, StoredValuesWinOverTheDefaults) {
    {
        Preferences p;
        p.SetItem(QStringLiteral("sndBruitage"), fw::Variant(false));
        p.SetItem(QStringLiteral("difficulty"), fw::Variant(std::int32_t(1)));
        // Another kind than the default's is kept as it is.
        p.SetItem(QStringLiteral("sndAmbiance"), fw::Variant(QStringLiteral("oui")));
        ASSERT_TRUE(p.SavePrefs());
    }
    app->Event_Open();
    EXPECT_FALSE(app->prefs->GetBooleanItem(QStringLiteral("sndBruitage")));
    EXPECT_FALSE(AudioBruitage().Checked());
    EXPECT_EQ(app->prefs->GetIntegerItem(QStringLiteral("difficulty")), 1);
    EXPECT_EQ(app->prefs->GetItem(QStringLiteral("sndAmbiance")).ToString(), QStringLiteral("oui"));
}

// The files put in place in a folder under one name, as a write through a temporary file and a
// rename does, counted as the kernel sees them.
class Writes {
public:
    Writes(const QString& folder, const QString& name) : name_(QFile::encodeName(name)) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~Writes() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool valid() const { return fd_ >= 0; }
    int count() {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && QByteArray(e->name) == name_) ++count_;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return count_;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int count_ = 0;
};

class Writing : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // No start-up game: nothing here needs the port.
        ASSERT_TRUE(WritePrefsFile(Preferences::FilePath(), {{QStringLiteral("newGameAtStartup"), fw::Variant(false)},
                                                             {QStringLiteral("sndAmbiance"), fw::Variant(false)}}));
        app->Event_Open();
        writes = std::make_unique<Writes>(QFileInfo(Preferences::FilePath()).absolutePath(), QFileInfo(Preferences::FilePath()).fileName());
        ASSERT_TRUE(writes->valid());
    }
    // Whether the program has a write to come: a timer that runs wakes the program up.
    bool writePending() const {
        const auto* t = app->findChild<fw::Timer*>(QStringLiteral("PrefsSave"));
        return t && t->Mode() != fw::Timer::ModeOff;
    }
    std::unique_ptr<Writes> writes;
};

TEST_F(Writing, EachBurstOfChangesReachesTheFileInOneWriteWhileTheProgramRuns) {
    struct Case {
        const char* what;
        std::function<void(Preferences&)> change;
        std::function<bool(const Preferences&)> inFile;
    };
    const Case cases[] = {
        {"the sound switches, back and forth",
         [](Preferences& p) {
             for (bool on : {false, true, false}) p.SetItem(QStringLiteral("sndBruitage"), fw::Variant(on));
             p.SetItem(QStringLiteral("sndEndgame"), fw::Variant(false));
         },
         [](const Preferences& f) { return !f.GetBooleanItem(QStringLiteral("sndBruitage")) && !f.GetBooleanItem(QStringLiteral("sndEndgame")); }},
        {"the preferences window, closed",
         [](Preferences&) {
             wnd::pref& w = pref();
             w.Control<QCheckBox>("CheckBox3")->click();
             w.Control<QCheckBox>("CheckBox1")->click();
             w.Close();
         },
         [](const Preferences& f) { return f.GetBooleanItem(QStringLiteral("clickForJeton")) && !f.GetBooleanItem(QStringLiteral("iaMessage")); }},
        {"a name entered in the top ten, its window open",
         [](Preferences&) {
             scores().AddScore(QStringLiteral("Zoé"), 500);
             scores().SetVisible(true);
         },
         [](const Preferences& f) {
             return f.GetItem(QStringLiteral("name_0")).ToString() == QStringLiteral("Zoé") && f.GetIntegerItem(QStringLiteral("score_0")) == 500 &&
                    f.GetItem(QStringLiteral("name_9")).ToString() == QStringLiteral("Nobody") && scores().isVisible();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = writes->count();
        c.change(*app->prefs);
        ASSERT_EVENTUALLY(c.inFile(reloaded()));
        ASSERT_EVENTUALLY(!writePending());
        EXPECT_EQ(writes->count(), before + 1);
        // What the file had, and what start-up added, is in it too.
        EXPECT_FALSE(reloaded().GetBooleanItem(QStringLiteral("newGameAtStartup")));
        EXPECT_EQ(reloaded().GetIntegerItem(QStringLiteral("difficulty")), 3);
    }
}

TEST_F(Writing, NothingChangedNothingWritten) {
    Preferences& p = *app->prefs;
    // Start-up's defaults alone make no write, nor does a value set again as it is.
    EXPECT_FALSE(writePending());
    p.SetItem(QStringLiteral("difficulty"), fw::Variant(std::int32_t(3)));
    EXPECT_FALSE(writePending());
    // The top ten's first store adds its keys: one write; each close request of its window
    // stores it again as it is: none.
    scores().Close();
    ASSERT_EVENTUALLY(!writePending());
    EXPECT_EQ(writes->count(), 1);
    scores().Close();
    EXPECT_FALSE(writePending());
    // Changes undone before the write make none either.
    p.SetItem(QStringLiteral("newGameAtStartup"), fw::Variant(true));
    p.SetItem(QStringLiteral("newGameAtStartup"), fw::Variant(false));
    ASSERT_EVENTUALLY(!writePending());
    EXPECT_EQ(writes->count(), 1);
}

TEST_F(Writing, AWriteThatFailsKeepsTheOldFileAndTheNextChangeTriesAgain) {
    const QByteArray old = [] {
        QFile f(Preferences::FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(old.isEmpty());
    FileSizeLimit full(old.size());
    ASSERT_TRUE(full.InForce());
    // The one attempt fails, is said once on stderr, and is not repeated on its own: no timer
    // keeps the program awake.
    bool settled = false;
    const QString said = StderrOf([&] {
        app->prefs->SetItem(QStringLiteral("sndBruitage"), fw::Variant(false));
        settled = QTest::qWaitFor([&] { return !writePending(); }, kEventuallyMs);
    });
    full.Lift();
    ASSERT_TRUE(settled);
    EXPECT_EQ(said.count(QStringLiteral("could not be saved to ") + Preferences::FilePath()), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << said.toStdString();
    EXPECT_FALSE(app->prefs->LastSaveSucceeded());
    QFile f(Preferences::FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(Preferences::FilePath()).absolutePath()).entryList({QStringLiteral(".Quorril prefs.*")}, QDir::Files | QDir::Hidden),
              QStringList{});

    // With room again, the next change writes the earlier one with it.
    app->prefs->SetItem(QStringLiteral("difficulty"), fw::Variant(std::int32_t(1)));
    ASSERT_EVENTUALLY(reloaded().GetIntegerItem(QStringLiteral("difficulty")) == 1);
    EXPECT_FALSE(reloaded().GetBooleanItem(QStringLiteral("sndBruitage")));
}

struct StartCase {
    const char* what;
    bool atStartup;
    std::int32_t storedColour;
    bool hosts;
    std::int32_t colour;
};

TEST_F(AppTest, TheStartUpGameFollowsThePreferences) {
    const StartCase cases[] = {
        {"default", true, -1, true, -1},
        {"blue", true, 1, true, 1},
        {"damaged colour", true, 5, true, -1},
        {"no game", false, -1, false, 0},
    };
    for (const StartCase& c : cases) {
        StopApp();
        {
            Preferences p;
            p.SetItem(QStringLiteral("newGameAtStartup"), fw::Variant(c.atStartup));
            p.SetItem(QStringLiteral("newGameStartupColor"), fw::Variant(c.storedColour));
            p.SetItem(QStringLiteral("sndAmbiance"), fw::Variant(false));
            ASSERT_TRUE(p.SavePrefs());
        }
        OpenApp();
        EXPECT_EQ(twin().server, c.hosts) << c.what;
        EXPECT_EQ(twin().mcol, c.colour) << c.what;
        EXPECT_EQ(!twin().connectServ->Sockets().empty(), c.hosts) << c.what;
        EXPECT_FALSE(ia().isVisible()) << c.what;
        // The computer player joins, and only then the game window opens.
        EXPECT_EQ(QTest::qWaitFor([] { return fw::Exists<wnd::game>(); }, c.hosts ? 10000 : 300), c.hosts) << c.what;
        if (c.hosts) {
            EXPECT_EQ(game().KxGrid->CouleurSelf, c.colour) << c.what;
        }
    }
}

struct EndCase {
    bool endgame;
    std::int32_t type;
    std::int32_t result;
    int beeps, wins, losses;
};

TEST_F(AppTest, PlayEndOfGameSignalsOnlyWhenAskedTo) {
    const EndCase cases[] = {
        {true, 0, 0, 1, 0, 0}, {true, 0, 1, 1, 0, 0}, {true, 0, 2, 0, 0, 0}, {true, 0, -1, 0, 0, 0},
        {false, 0, 0, 0, 0, 0}, {false, 1, 1, 0, 0, 0}, {true, 1, 0, 0, 1, 0}, {true, 1, 1, 0, 0, 1},
        {true, 7, 1, 0, 0, 1}, {true, 1, 5, 0, 0, 0},
    };
    app->prefs = std::make_shared<Preferences>();
    for (const EndCase& c : cases) {
        app->prefs->SetItem(QStringLiteral("sndEndgame"), fw::Variant(c.endgame));
        app->prefs->SetItem(QStringLiteral("sndEndgameType"), fw::Variant(c.type));
        const int beeps = fw::BeepCount(), wins = winner()->PlayCount(), losses = loser()->PlayCount();
        app->PlayEndOfGame(c.result);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps) << c.endgame << " " << c.type << " " << c.result;
        EXPECT_EQ(winner()->PlayCount() - wins, c.wins) << c.endgame << " " << c.type << " " << c.result;
        EXPECT_EQ(loser()->PlayCount() - losses, c.losses) << c.endgame << " " << c.type << " " << c.result;
    }
}

// A window that stores something when it is asked to close, as the high-score window does.
class Storing : public fw::Window {
public:
    std::vector<QString>* log = nullptr;
    bool Event_CancelClose(bool quitting) override {
        log->push_back(quitting ? QStringLiteral("request while quitting") : QStringLiteral("request"));
        App().prefs->SetItem(QStringLiteral("name_0"), fw::Variant(QStringLiteral("Zoé")));
        return false;
    }
};

TEST_F(AppTest, QuitClosesHiddenWindowsThenSavesOnce) {
    app->prefs = std::make_shared<Preferences>();
    std::vector<QString> log;
    auto* w = new Storing();
    w->log = &log;
    w->SetVisibleAtOpen(false);
    w->RunOpen();
    ASSERT_FALSE(w->isVisible());
    ASSERT_FALSE(QFile::exists(Preferences::FilePath()));

    EXPECT_TRUE(app->Quit());
    EXPECT_TRUE(app->IsTerminating);
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("request while quitting")});
    EXPECT_EQ(reloaded().GetItem(QStringLiteral("name_0")).ToString(), QStringLiteral("Zoé"));

    // A second quit request while quitting writes nothing again.
    app->prefs->SetItem(QStringLiteral("name_0"), fw::Variant(QStringLiteral("autre")));
    app->Quit();
    EXPECT_EQ(reloaded().GetItem(QStringLiteral("name_0")).ToString(), QStringLiteral("Zoé"));
}

}  // namespace
