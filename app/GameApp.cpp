#include "app/GameApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "audio/settings/views/SettingsButton.h"
#include "audio/settings/views/SettingsPopup.h"
#include "engagement/analytics/AnalyticsInstaller.h"
#include "engagement/analytics/FirstAppStartTime.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/platform/CommandLine.h"
#include "audio/speech/SpeechHelper.h"
#include "audio/speech/TtsSpeechService.h"
#include "app/GameRegistry.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPlatform.h"
#include "engine/tts/BrowserTextToSpeechEngine.h"
#else
#include "engine/tts/EspeakTextToSpeechEngine.h"
#endif
#include "engine/scene/Ui.h"
#include "engine/ui/MenuArt.h"
#include "navigation/gate/views/ParentalGates.h"

namespace td {

namespace {
AppScopeOptions ScopeOptions(EngineHost& host, std::function<std::unique_ptr<IAnalyticsService>()> makeAnalytics) {
    AppScopeOptions options;
    options.makeAnalytics = std::move(makeAnalytics);
    options.developmentBuild = host.IsDevelopmentBuild();
    InputRouter* input = &host.Input();
    options.backKeyReleasedThisFrame = [input] { return input->KeyReleasedThisFrame(Key::Back); };
    return options;
}

// The data directory keeps preferences, the reminders and the analytics file. A headless run without
// --data-dir keeps nothing, so checks never touch a parent's settings.
std::optional<std::filesystem::path> DataDirOf(const EngineHost& host) {
    const auto& options = host.Options();
    if (options.headless && options.dataDir.empty()) return std::nullopt;
    std::filesystem::path dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) Log::Warning("App: cannot create the data directory {}: {}", dir.string(), error.message());
    return dir;
}

std::unique_ptr<IPreferences> MakePreferences(const std::optional<std::filesystem::path>& dataDir) {
    if (!dataDir) return std::make_unique<MemoryPreferences>();
    return std::make_unique<FilePreferences>((*dataDir / "preferences.txt").string());
}

std::unique_ptr<IHttpClient> MakeHttpClient() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<FakeHttpClient>();  // the web build sends nothing
#else
    return std::make_unique<CurlHttpClient>();
#endif
}

std::shared_ptr<FileAssetStore> MakeStore(EngineHost& host, const std::string& assetsDir) {
    auto store = std::make_shared<FileAssetStore>(assetsDir, host.Scheduler(), host.Render().Factory());
    // The browser's games' pictures come after its menu.
    auto late = LateFiles::Read(assetsDir);
    if (!late->Empty()) Log::Info("Assets: {} files come in a later download", late->Listed());
    store->WaitFor(std::move(late));
    return store;
}

// A headless run steps frames faster than the wall clock, so its gate lock runs on the frame clock
// (from the wall time at start, to stay comparable with a stored lock).
ParentalGateOptions GateOptions(EngineHost& host, IPreferences& preferences) {
    ParentalGateOptions options{&host.Scheduler(), &preferences};
    if (host.Options().headless) {
        const std::int64_t start = SystemWallMillis();
        FrameScheduler* clock = &host.Scheduler();
        options.utcMillis = [start, clock] { return start + clock->NowMicros() / 1000; };
    }
    return options;
}

Node& MakeCanvas(Node& root, const char* name, int sortOrder) {
    auto& node = root.CreateChild(name);
    node.AddComponent<Canvas>().sortOrder = sortOrder;
    node.AddComponent<RectTransform>();
    return node;
}
}  // namespace

GameApp::GameApp(EngineHost& host, const std::string& assetsDir, PlayClock playClock)
    : _host(host),
      _dataDir(DataDirOf(host)),
      _playClock(std::move(playClock)),
      _preferences(MakePreferences(_dataDir)),
      _config(_dataDir ? AppConfig::Load(*_dataDir / "config.json") : AppConfig{}),
      _http(MakeHttpClient()),
      _cloud(std::make_unique<CloudAnalytics>(*_http, host.Scheduler(),
                                              CloudAnalyticsOptions{_config.Get(AppConfig::CollectorUrl)})),
      _engineAnalytics(_dataDir ? std::make_unique<EngineAnalytics>(_dataDir->string()) : nullptr),
      _scope(host.Scheduler(), ScopeOptions(host, [this]() -> std::unique_ptr<IAnalyticsService> {
                 // A check without a data directory has nowhere to keep events: it logs them.
                 if (!_engineAnalytics) return std::make_unique<GameAnalyticsEditorMock>();
                 return MakeAnalytics(_host.IsDevelopmentBuild(), *_cloud, *_engineAnalytics);
             })),
      _analyticsStarter(MakeAnalyticsStarter(*_cloud)),
      _audio(std::make_unique<AppAudio>(host, *_preferences, assetsDir)),
      _gate(*_scope.analytics, _scope.random, GateOptions(host, *_preferences)),
      _tweener(host.Scheduler()),
      _views(_tweener),
      _store(MakeStore(host, assetsDir)),
      _sprites(std::static_pointer_cast<IKeyedAssetStore<Sprite>>(_store)),
      _pieces(std::static_pointer_cast<IKeyedAssetStore<ScenePiece>>(_store)),
      _levels(std::static_pointer_cast<IKeyedAssetStore<TextAsset>>(_store)),
      _services{host.Scheduler(),
                _tweener,
                host.Input(),
                _views,
                _scope.random,
                _scope.signalBus,
                _scope.setProvider,
                _scope.localization,
                _sprites,
                _pieces,
                _levels,
                [this]() -> ISpeechService& { return *_scope.speech; },
                [this](const std::string& text) { _scope.speech->Speak(text, &_audio->SpeechSource()); },
                [this] { SpeechServiceExtensions::SpeakRandomComplimentKid(*_scope.speech, _scope.localization, _scope.random); },
                _audio->Cue()} {
    GameRoomDeps rooms{_services, _scope, *_audio, *_store};
    _modules = MakeGameModules(rooms);
    LoadLanguages(assetsDir);
    StartVoice(assetsDir);
    _roundTasks = std::make_unique<RoundTaskSpeaker>(_scope.gameModel, _scope.signalBus,
                                                     [this](const std::string& term) { SayTerm(term); });
    _subscriptions += host.Scheduler().OnFrame([this](double) { _http->Update(); });
    // What is queued goes out when the app leaves the screen.
    _subscriptions += host.Paused().Subscribe([this](bool paused) {
        if (paused) _cloud->Flush();
    });
    FirstAppStartTime(*_preferences).Initialize();
    _warmup = std::make_unique<AssetBundleWarmup>(_sprites);
}

void GameApp::LoadLanguages(const std::string& assetsDir) {
    auto& localization = _scope.localization;
    _languageChoice = std::make_unique<LanguageChoice>(*_preferences, localization);
    if (localization.LoadDirectory(std::filesystem::path(assetsDir) / "localization") == 0) {
        Log::Warning("Localization: no translations under {}; the game speaks its term names", assetsDir);
        return;
    }
    if (localization.IsEnabled("en")) localization.SetDefaultLanguage("en");
    // The device's language, unless a grown-up chose one or the command line asks for another.
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
    if (!locale || !*locale) locale = std::getenv("LANG");
    localization.SelectStartLanguage(locale ? locale : "");
    _languageChoice->Initialize(_host.Options().lang);
    Log::Info("Localization: speaking {}", localization.CurrentLanguage().Value());
}

GameApp::~GameApp() {
    // Presenters in the scene hold references into this object: the scene goes first.
    while (_host.Root().ChildCount() > 0) _host.Root().Child(0).DetachFromParent();
    _scope.speech.reset();  // it plays through the mixer
    _audio.reset();
    _preferences->Save();
}

void GameApp::BuildScene(Screens screens) {
    // A piece left for later is built in the order an eager build makes it, so the scene ends the same.
    auto later = [this, screens](std::function<void()> step) {
        if (screens == Screens::All) step();
        else _laterBuilds.push_back(std::move(step));
    };
    auto& cameraNode = _host.Root().CreateChild("Main Camera");
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.orthographicSize = 5;
    camera.background = {0.62f, 0.86f, 0.96f, 1};
    _host.Root().CreateChild("World");

    auto& menuCanvas = MakeCanvas(_host.Root(), "Master Canvas", 0);
    MainMenuDeps deps{_sprites, _views, _tweener, _scope.backButtonService, [this] { _host.RequestClose(); }, {}};
    // A game starts on its built screen, whatever asked for it.
    auto onBuilt = [this](std::function<void()>& start) {
        if (start) start = [this, start = std::move(start)] {
            FinishBuilding();
            start();
        };
    };
    for (auto& module : _modules) {
        for (GameCard& card : module->Cards()) {
            _moduleOf[card.type] = module.get();
            auto& names = _choices[card.type];
            for (auto& choice : card.choices) {
                names.push_back(choice.name);
                onBuilt(choice.start);
            }
            onBuilt(card.start);
            deps.games.push_back(std::move(card));
        }
        if (module->FullScreen()) deps.fullScreenGamesActive.push_back(module->IsActive());
    }
    deps.mainCamera = &cameraNode;
    deps.masterCanvas = &menuCanvas;
    deps.screenSize = _host.ScreenSize();
    deps.playCue = _audio->Cue();
    _menu = BuildMainMenu(menuCanvas, deps);
    // A game's screen covers the menu entirely; not drawing the menu below it halves a frame's cost.
    _subscriptions += _scope.gameModel.IsRunning().Subscribe([&menuCanvas](bool running) { menuCanvas.SetActive(!running); });

    Node& root = _host.Root();
    GameStage stage{*root.FindChild("World"),
                    [&root](const char* name, int sortOrder) -> Node& { return MakeCanvas(root, name, sortOrder); }};
    for (auto& module : _modules) later([room = module.get(), stage] { room->Build(stage); });
    // The back key leaves a full-screen game through its home button, never past it to the menu.
    for (auto& module : _modules) {
        if (!module->FullScreen()) continue;
        GameModule* room = module.get();
        _backKeyLeaves.push_back(
            std::make_unique<BackKeyLeaves>(_scope.backButtonService, room->IsActive(), [room] { room->Leave(); }));
    }

    MusicCues music;
    for (auto& module : _modules) {
        if (module->HasOwnMusic()) music.miniGamesActive.push_back(module->IsActive().AsObservable());
        if (auto present = module->RoundPresent()) music.roundsPresent.push_back(*present);
    }
    music.gameEvents = _scope.gameModel.GameEventsObservable();
    _audio->BindMusic(std::move(music), _scope.signalBus);
    BuildGrownUpsLayer(later);
    BuildIdleHint();

    if (_menu) _analyticsEvents = std::make_unique<AnalyticsEventHandler>(*_scope.analytics, _menu->Model(), _scope.gameModel,
                                                                        _scope.signalBus);
    const char* lang = std::getenv("LANG");
    _bootstrap = std::make_unique<Bootstrap>(*_scope.analytics, *_analyticsStarter, *_preferences, _scope.localization,
                                             Localization::NativeName(Localization::LanguageFromLocale(lang ? lang : "")));
    _bootstrap->Initialize();

    if (_laterBuilds.empty()) return;
    // A child resting at start sees the rest screen in the first frame.
    if (Resting()) return FinishBuilding();
    // Whatever a touch or key opens must exist before it arrives.
    _host.SetBeforeInput([this] { FinishBuilding(); });
    // The first frame shows the menu; each frame after it builds one piece (posted work keeps frames coming).
    _firstFrameSeen = _host.Scheduler().OnFrame([this](double) {
        if (!_nextBuild.IsActive() && !_laterBuilds.empty()) _nextBuild = _host.Scheduler().Post([this] { BuildNextLater(); });
    });
}

void GameApp::BuildNextLater() {
    if (_laterBuilds.empty()) return;
    auto step = std::move(_laterBuilds.front());
    _laterBuilds.pop_front();
    step();
    if (!_laterBuilds.empty()) _nextBuild = _host.Scheduler().Post([this] { BuildNextLater(); });
}

void GameApp::FinishBuilding() {
    // A step may start something that asks again: each runs once, in order.
    while (!_laterBuilds.empty()) {
        auto step = std::move(_laterBuilds.front());
        _laterBuilds.pop_front();
        step();
    }
    _nextBuild.Dispose();
}

void GameApp::StartVoice(const std::string& assetsDir) {
    // Every fixed utterance has a clip; anything else is synthesised, off the frame thread.
#ifdef __EMSCRIPTEN__
    // The browser's own voice, where it has one for the language; silent otherwise.
    const Localization* localization = &_scope.localization;
    std::shared_ptr<ITextToSpeechEngine> engine =
        std::make_shared<BrowserTextToSpeechEngine>([localization] { return localization->TwoLetterIsoLanguageName(); });
#else
    std::shared_ptr<ITextToSpeechEngine> engine = std::make_shared<EspeakTextToSpeechEngine>();
#endif
    _clips = std::make_unique<ClipBank>(std::filesystem::path(assetsDir) / "speech");
#ifdef __EMSCRIPTEN__
    // The page fetches the clips of the language played, now and whenever a grown-up picks another.
    _subscriptions += _scope.localization.CurrentLanguage().Subscribe(
        [](const std::string& language) { FetchWebSpeech(language); });
#endif
    auto voice = std::make_unique<TtsSpeechService>(_host.Scheduler(), std::move(engine), _scope.localization,
                                                    _audio->Mixer(), _clips.get());
    _voice = voice.get();
    _scope.speech = std::move(voice);
    if (_host.IsDevelopmentBuild()) {
        _languageChanger = std::make_unique<LanguageChanger>(_scope.localization);
        InputRouter* input = &_host.Input();
        _subscriptions += _host.Scheduler().OnFrame([this, input](double) {
            if (input->KeyReleasedThisFrame(Key::L)) _languageChanger->CycleLanguage();
        });
    }
}

void GameApp::SayTerm(const std::string& term) {
    _scope.speech->Speak(_scope.localization.Translate(term), &_audio->SpeechSource());
}

void GameApp::BuildGrownUpsLayer(const std::function<void(std::function<void()>)>& later) {
    // Above every game: the gate and the grown-ups' popups.
    auto& canvas = MakeCanvas(_host.Root(), "Popup Canvas", 20);
    auto& layer = CreateStretchedChild(canvas, "Popups");
    // The gate and the settings card come first among the popups, wherever they are built.
    later([this, &layer] {
        const std::size_t before = layer.ChildCount();
        _gateView = &BuildParentalGatesPopup(
            layer, {_gate, _views, _scope.backButtonService, _tweener, &_scope.localization, &_host.Input()});
        _settingsPopup =
            BuildSettingsPopup(layer, {_audio->Settings(), _views, _scope.backButtonService, _tweener, &_scope.localization,
                                       _languageChoice.get(), PlayControls::SettingsRows});
        for (std::size_t made = before; made < layer.ChildCount(); ++made)
            layer.Child(made).SetSiblingIndex(static_cast<int>(made - before));
    });
    _grownUps = std::make_unique<GrownUps>(GrownUpsDeps{
        _host, _config, _dataDir, *_preferences, *_scope.analytics, *_http, _gate, _scope.localization, _scope.random,
        [this](const std::string& text) { _scope.speech->Speak(text, &_audio->SpeechSource()); }});
    // The corner's buttons are on the menu: built with it.
    if (Node* top = _menu ? _menu->Root().FindChild(CanvasSwitcher::TopViewName) : nullptr) {
        _settingsButton = &BuildSettingsButton(*top, {_gate, *_scope.analytics, _views, _tweener}).GetNode();
        _grownUps->BuildButtons(*top, _tweener);
        // The popups behind those buttons come after the gate and settings, as an eager build puts them.
        later([this, &layer] { _grownUps->BuildPopups(layer, _views, _scope.backButtonService, _tweener); });
    }
    BuildPlayControls();
    later([this, &layer] { BuildPlayViews(layer); });
}

void GameApp::BuildPlayControls() {
    PlayedGames games{_scope.gameModel, _scope.signalBus, {}};
    for (auto& [type, module] : _moduleOf) {
        const bool listed = std::any_of(games.rooms.begin(), games.rooms.end(),
                                        [room = module](const PlayedRoom& r) { return r.module == room; });
        if (module->FullScreen() && !listed) games.rooms.push_back({std::string(ToString(type)), module});
    }
    _playControls = std::make_unique<PlayControls>(
        PlayControlsDeps{_host, _dataDir, *_preferences, _gate, _audio->Mixer(),
                         [this](const std::string& term) { SayTerm(term); }, _playClock},
        std::move(games));
}

void GameApp::BuildPlayViews(Node& popups) {
    // Above the games and the menu, below the gate: a grown-up can still answer it over the rest.
    auto& restCanvas = MakeCanvas(_host.Root(), "Rest Canvas", 15);
    _playControls->BuildViews({popups, CreateStretchedChild(restCanvas, "Rest"), _settingsPopup.panel,
                               _settingsPopup.extraRowsTop, _settingsPopup.rowHeight, _settingsPopup.rowsX,
                               _settingsPopup.rowWidth, _views, _scope.backButtonService, _tweener,
                               &_scope.localization, [this](const std::string& game) { return GamePicture(game); }});
    _playControls->AddWeekButton(popups);
}

void GameApp::BuildIdleHint() {
    // Above every game's board, below the rest screen and the grown-ups' popups.
    auto& canvas = MakeCanvas(_host.Root(), "Hint Canvas", 14);
    HintHand& hand = HintHand::Build(CreateStretchedChild(canvas, "Hint"));
    auto move = [this]() -> std::optional<HintGesture> {
        for (auto& module : _modules)
            if (module->IsActive().Value())
                if (auto gesture = module->IdleHint(_host.ScreenSize())) return gesture;
        return std::nullopt;
    };
    auto covered = [this] { return _views.AnyShownIn(ParentalGates::PopupCategory) || Resting(); };
    _idleHint = std::make_unique<IdleHintPresenter>(IdleHintDeps{_host.Scheduler(), _host.Input(), hand, move, covered});
}

bool GameApp::Resting() const {
    return _playControls && _playControls->PlayTime().RestState().Value() == PlayTimeModel::Rest::Resting;
}

std::shared_ptr<Sprite> GameApp::GamePicture(const std::string& game) {
    static const std::pair<const char*, const char*> keys[] = {
        {"Shadows", "africa_10"}, {"Halves", "africa_1"}, {"Feed", "africa_2"}, {"Houses", "h3"},
        {"ScratchPictureDrawing", "africa_1"}, {"Maze", "sea_fish"}, {"Memory", "farm_4"},
        {"NumbersLearning", "parachute"}};
    if (game == "Popit") return MenuArt::PopitIcon(false);
    for (auto [name, key] : keys)
        if (game == name) return _store->LoadSpriteNow(key);
    return nullptr;
}

void GameApp::OnScreenSize(Vec2 size) {
    if (_menu) _menu->OnScreenSize(size);
}

std::optional<GameType> GameApp::MenuKind() const { return _menu ? _menu->Model().GameType.Value() : std::nullopt; }
Node* GameApp::MenuKindButton(GameType type) const { return _menu ? _menu->FindButton(type) : nullptr; }
Node* GameApp::MenuChoice(GameType type, const std::string& name) const {
    return _menu ? _menu->FindChoice(type, name) : nullptr;
}
Node* GameApp::MenuOption(GameType type, const std::string& name) const {
    return _menu ? _menu->FindOption(type, name) : nullptr;
}
Node* GameApp::MenuBackButton(GameType type) const { return _menu ? _menu->FindBackButton(type) : nullptr; }

std::string GameApp::DefaultSet(GameType type) const {
    auto it = _choices.find(type);
    return it == _choices.end() || it->second.empty() ? std::string() : it->second.front();
}

bool GameApp::Offers(GameType type, const std::string& set) const {
    auto it = _choices.find(type);
    return it != _choices.end() && std::find(it->second.begin(), it->second.end(), set) != it->second.end();
}

GameModule* GameApp::ModuleOf(GameType type) {
    FinishBuilding();
    auto it = _moduleOf.find(type);
    return it == _moduleOf.end() ? nullptr : it->second;
}

}  // namespace td
