#include "shell/app.h"

#include "framework/guard.h"
#include "framework/sound.h"
#include "framework/timer.h"
#include "game/ia.h"
#include "info/about.h"
#include "info/help.h"
#include "net/twin.h"
#include "net/winip.h"
#include "shell/menu.h"
#include "shell/preferences.h"
#include "shell/pref.h"
#include "shell/scores.h"
#include "sprites/resources.h"
#include "windows/newgame.h"

namespace shell {

App::App() : saveTimer_(new fw::Timer(this)) {
    saveTimer_->setObjectName(QStringLiteral("PrefsSave"));
    saveTimer_->SetPeriod(kSaveDelayMs);
    // A run that ends without its quit (the display or the compositor gone, a kill, a power cut)
    // then loses at most the last moment's changes.
    saveTimer_->onAction = [this] {
        if (prefs && !IsTerminating) prefs->SaveIfChanged();
    };
}

App::~App() {
    if (prefs) prefs->SetChangeHandler(nullptr);
}

void App::storeChanged() {
    if (!IsTerminating && saveTimer_->Mode() == fw::Timer::ModeOff) saveTimer_->SetMode(fw::Timer::ModeSingle);
}

Preferences& App::Prefs() const { return fw::Deref(prefs.get(), "App.prefs"); }

void App::Event_Open() {
    prefs = std::make_shared<Preferences>();
    ia().SetVisible(false);
    FrameWindow().Maximize();
    prefs->LoadPrefs();
    prefs->FixItem(prefkey::kSndAmbiance, fw::Variant(true));
    prefs->FixItem(prefkey::kSndBruitage, fw::Variant(true));
    prefs->FixItem(prefkey::kSndEndgame, fw::Variant(true));
    prefs->FixItem(prefkey::kSndEndgameType, fw::Variant(std::int32_t(1)));
    prefs->FixItem(prefkey::kIaMessage, fw::Variant(true));
    prefs->FixItem(prefkey::kNewGameAtStartup, fw::Variant(true));
    prefs->FixItem(prefkey::kNewGameStartupColor, fw::Variant(std::int32_t(-1)));
    prefs->FixItem(prefkey::kClickForJeton, fw::Variant(false));
    prefs->FixItem(prefkey::kDifficulty, fw::Variant(std::int32_t(3)));
    // The defaults are no change of the user's: they reach the file with the first one, or at quit.
    prefs->SetChangeHandler([this] { storeChanged(); });
    AudioBruitage().SetChecked(prefs->GetBooleanItem(prefkey::kSndBruitage));
    AudioMusiqueambiante().SetChecked(prefs->GetBooleanItem(prefkey::kSndAmbiance));
    AudioSonfindepartie().SetChecked(prefs->GetBooleanItem(prefkey::kSndEndgame));
    twin().Show();
    if (prefs->GetBooleanItem(prefkey::kNewGameAtStartup)) {
        // A damaged file must not start a game with a colour nobody can play.
        const std::int32_t colour = prefs->GetIntegerItem(prefkey::kNewGameStartupColor) == 1 ? 1 : -1;
        twin().LaunchServer(colour);
        fw::Deref(ia().Control<wnd::ComIA>(QStringLiteral("ComIA")), "ComIA").Launch(net::kGamePort, QStringLiteral("127.0.0.1"));
    }
}

void App::Event_EnableMenuItems() {
    JeuNewGame().SetEnabled(!isOpenedGame);
    AppleAproposdeTarvelle4().SetEnabled(true);
    EditionPreferences().SetEnabled(true);
    AideAidedeTarvelle4().SetEnabled(true);
    AideAdresseIP().SetEnabled(true);
    JeuMeilleursScores().SetEnabled(true);
}

bool App::Event_CancelClose() {
    IsTerminating = true;
    return false;
}

void App::Event_Close() {
    IsTerminating = true;
    saveTimer_->SetMode(fw::Timer::ModeOff);
    if (prefs) prefs->SavePrefs();
}

// The part of the quit that needs no display: the top ten and an open preferences window's
// choices into the store, as their windows' close puts them, then the last write of the file. (A
// window that was never made holds nothing the store lacks.)
void App::Event_DisplayLost() {
    IsTerminating = true;
    saveTimer_->SetMode(fw::Timer::ModeOff);
    if (fw::Exists<wnd::scores>()) ::scores().StoreTable();
    if (fw::Exists<wnd::pref>()) ::pref().StoreChoices();
    if (prefs) prefs->SavePrefs();
}

bool App::_JeuNewGame_Action() {
    newgame().Show();
    return false;
}

bool App::_AideAidedeTarvelle4_Action() {
    help().Show();
    return false;
}

// An open window only comes to the front: its credits go on where they are.
bool App::_AppleAproposdeTarvelle4_Action() {
    about().Show();
    return false;
}

bool App::_EditionPreferences_Action() {
    pref().Show();
    return false;
}

bool App::_AideAdresseIP_Action() {
    WinIP().Show();
    return false;
}

bool App::_JeuMeilleursScores_Action() {
    scores().SetVisible(true);
    return true;
}

void App::PlayEndOfGame(std::int32_t result) {
    const std::int32_t type = prefs ? prefs->GetIntegerItem(prefkey::kSndEndgameType) : 0;
    const bool on = prefs && prefs->GetBooleanItem(prefkey::kSndEndgame);
    if (!on || (result != 0 && result != 1)) return;
    if (type == 0) {
        fw::Beep();
        return;
    }
    if (auto sound = result == 0 ? winner() : loser()) sound->Play();
}

void AddApplicationMenuHandlers(App& app) {
    app.AddMenuHandler(QStringLiteral("JeuNewGame"), [&app] { return app._JeuNewGame_Action(); });
    app.AddMenuHandler(QStringLiteral("AideAidedeTarvelle4"), [&app] { return app._AideAidedeTarvelle4_Action(); });
    app.AddMenuHandler(QStringLiteral("AppleAproposdeTarvelle4"), [&app] { return app._AppleAproposdeTarvelle4_Action(); });
    app.AddMenuHandler(QStringLiteral("EditionPreferences"), [&app] { return app._EditionPreferences_Action(); });
    app.AddMenuHandler(QStringLiteral("AideAdresseIP"), [&app] { return app._AideAdresseIP_Action(); });
    app.AddMenuHandler(QStringLiteral("JeuMeilleursScores"), [&app] { return app._JeuMeilleursScores_Action(); });
}

void Prepare(App& app) {
    app.AtFinalise(ReleaseResources);
    app.SetMenuBar(&TheMenu());
    app.Register();
    AddApplicationMenuHandlers(app);
}

}  // namespace shell

shell::App& App() {
    return fw::Deref(dynamic_cast<shell::App*>(fw::Application::Current()), "App");
}
