#pragma once
// The running game: the application scope of models, the engine services the screens use, the
// games' rooms from the registry and the scene built from them (the menu, each game's screen).
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppAudio.h"
#include "app/AppConfig.h"
#include "app/Bootstrap.h"
#include "app/GrownUps.h"
#include "app/PlayControls.h"
#include "engagement/analytics/AnalyticsEventHandler.h"
#include "engagement/analytics/AnalyticsStarter.h"
#include "engagement/analytics/CloudAnalytics.h"
#include "engagement/analytics/EngineAnalytics.h"
#include "engine/net/HttpClient.h"
#include "engine/tts/ClipBank.h"
#include "audio/speech/LanguageChanger.h"
#include "audio/speech/TtsSpeechService.h"
#include "app/AppScope.h"
#include "audio/settings/views/SettingsPopup.h"
#include "navigation/gate/views/ParentalGates.h"
#include "navigation/gate/ParentalGatesModel.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/platform/EngineHost.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"
#include "core/GameModule.h"
#include "core/IdleHint.h"
#include "core/RoundTask.h"
#include "engine/ui/BackKeyLeaves.h"
#include "navigation/menu/MainMenu.h"

namespace td {

class GameApp {
public:
    // playClock: the wall clock and calendar of the daily limit; tests pass their own.
    GameApp(EngineHost& host, const std::string& assetsDir, PlayClock playClock = SystemPlayClock());
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    // How much of the scene BuildScene makes before it returns.
    enum class Screens {
        All,        // every screen at once
        MenuFirst,  // the menu; the games' screens and the grown-ups' popups follow, one a frame after
                    // the first frame, or all at once when a touch, a key or a game's start needs them
    };
    void BuildScene(Screens screens = Screens::All);
    // Builds at once whatever BuildScene left for later.
    void FinishBuilding();
    bool Built() const { return _laterBuilds.empty(); }
    void OnScreenSize(Vec2 size);

    AppScope& Scope() { return _scope; }
    FileAssetStore& Store() { return *_store; }
    IAssetLoader<Sprite>& Sprites() { return _sprites; }
    IAssetLoader<ScenePiece>& Pieces() { return _pieces; }
    Tweener& Tweens() { return _tweener; }
    AppAudio& Audio() { return *_audio; }
    ParentalGatesModel& Gate() { return _gate; }
    IPreferences& Preferences() { return *_preferences; }
    LanguageChoice& Languages() { return *_languageChoice; }
    // The game's voice, for the run report.
    const TtsSpeechService& Voice() const { return *_voice; }
    // The grown-ups' corner of the menu, for the autoplayer.
    Node* SettingsButtonNode() const { return _settingsButton; }
    // These build what is left first: a caller looks for a popup to touch.
    const ParentalGates* GateView() {
        FinishBuilding();
        return _gateView;
    }
    const SettingsPopup& SettingsView() {
        FinishBuilding();
        return _settingsPopup;
    }
    GrownUps* GrownUpServices() {
        FinishBuilding();
        return _grownUps.get();
    }
    ViewManager& Views() { return _views; }
    // The daily limit, the rest screen, the child lock and the week chart; none before BuildScene.
    PlayControls* Play() { return _playControls.get(); }
    // The hand that shows an idle child the move; none before BuildScene.
    const IdleHintPresenter* IdleHints() const { return _idleHint.get(); }
    bool Resting() const;

    // What the autoplayer looks at to decide where to touch.
    std::optional<GameType> MenuKind() const;
    Node* MenuKindButton(GameType type) const;
    Node* MenuChoice(GameType type, const std::string& name) const;
    Node* MenuOption(GameType type, const std::string& name) const;
    Node* MenuBackButton(GameType type) const;
    // The kind's first choice on its screen; empty for a kind without one.
    std::string DefaultSet(GameType type) const;
    bool Offers(GameType type, const std::string& set) const;

    // The games' rooms, in menu order; the one that offers a kind (null for none), its screen built.
    const std::vector<std::unique_ptr<GameModule>>& Modules() const { return _modules; }
    GameModule* ModuleOf(GameType type);

private:
    void LoadLanguages(const std::string& assetsDir);
    void BuildGrownUpsLayer(const std::function<void(std::function<void()>)>& later);
    void BuildPlayControls();
    void BuildPlayViews(Node& popups);
    void BuildNextLater();
    void BuildIdleHint();
    // The picture standing for a game in the week chart.
    std::shared_ptr<Sprite> GamePicture(const std::string& game);
    void StartVoice(const std::string& assetsDir);
    // Says a term's translation through the app's speech source.
    void SayTerm(const std::string& term);

    EngineHost& _host;
    std::optional<std::filesystem::path> _dataDir;  // none: a headless check that keeps nothing
    PlayClock _playClock;
    std::unique_ptr<IPreferences> _preferences;
    AppConfig _config;
    std::unique_ptr<IHttpClient> _http;
    std::unique_ptr<CloudAnalytics> _cloud;
    std::unique_ptr<EngineAnalytics> _engineAnalytics;
    AppScope _scope;
    std::unique_ptr<IAnalyticsStarter> _analyticsStarter;
    std::unique_ptr<ClipBank> _clips;
    std::unique_ptr<LanguageChanger> _languageChanger;
    std::unique_ptr<LanguageChoice> _languageChoice;
    TtsSpeechService* _voice = nullptr;  // owned by the scope
    std::unique_ptr<AppAudio> _audio;
    ParentalGatesModel _gate;
    Tweener _tweener;
    ViewManager _views;
    std::shared_ptr<FileAssetStore> _store;
    KeyedAssetLoader<Sprite> _sprites;
    KeyedAssetLoader<ScenePiece> _pieces;
    KeyedAssetLoader<TextAsset> _levels;
    GameServices _services;
    std::vector<std::unique_ptr<GameModule>> _modules;
    std::map<GameType, GameModule*> _moduleOf;
    std::map<GameType, std::vector<std::string>> _choices;  // each kind's choice names, in button order
    std::optional<MainMenu> _menu;
    ParentalGates* _gateView = nullptr;
    SettingsPopup _settingsPopup;
    Node* _settingsButton = nullptr;
    std::unique_ptr<AnalyticsEventHandler> _analyticsEvents;
    std::unique_ptr<Bootstrap> _bootstrap;
    std::unique_ptr<AssetBundleWarmup> _warmup;
    std::unique_ptr<GrownUps> _grownUps;
    std::unique_ptr<PlayControls> _playControls;
    std::unique_ptr<IdleHintPresenter> _idleHint;
    std::unique_ptr<RoundTaskSpeaker> _roundTasks;
    Subscriptions _subscriptions;
    std::vector<std::unique_ptr<BackKeyLeaves>> _backKeyLeaves;
    std::deque<std::function<void()>> _laterBuilds;  // in the order an eager build makes them
    Subscription _firstFrameSeen, _nextBuild;
};

}  // namespace td
