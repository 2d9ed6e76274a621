#include "app/GameApp.h"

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
#include "games/popit/PopItControls.h"
#include "games/puzzle/views/DraggableElementSpeaker.h"
#ifdef __EMSCRIPTEN__
#include "engine/tts/BrowserTextToSpeechEngine.h"
#else
#include "engine/tts/EspeakTextToSpeechEngine.h"
#endif
#include "engine/scene/Ui.h"
#include "navigation/gate/views/ParentalGates.h"
#include "navigation/menu/MenuArt.h"
#include "navigation/menu/MenuSets.h"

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
    return std::make_shared<FileAssetStore>(assetsDir, host.Scheduler(), host.Render().Factory());
}

Node& MakeCanvas(Node& root, const char* name, int sortOrder) {
    auto& node = root.CreateChild(name);
    node.AddComponent<Canvas>().sortOrder = sortOrder;
    node.AddComponent<RectTransform>();
    return node;
}
}  // namespace

GameApp::GameApp(EngineHost& host, const std::string& assetsDir)
    : _host(host),
      _dataDir(DataDirOf(host)),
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
      _gate(*_scope.analytics, _scope.random),
      _tweener(host.Scheduler()),
      _views(_tweener),
      _store(MakeStore(host, assetsDir)),
      _sprites(std::static_pointer_cast<IKeyedAssetStore<Sprite>>(_store)),
      _pieces(std::static_pointer_cast<IKeyedAssetStore<ScenePiece>>(_store)),
      _levels(std::static_pointer_cast<IKeyedAssetStore<TextAsset>>(_store)),
      _scratchInput(std::make_unique<ScratchInputAnyService>(host.Input(), host.Scheduler())),
      _mazeGame([](std::string id) { return std::make_shared<MazeRound>(std::move(id)); }, _scope.signalBus, _scope.random),
      _basket(_mazeGame),
      _memoryGame(_scope.setProvider, _scope.signalBus, host.Scheduler(), _scope.random),
      _numbersGame(_scope.signalBus),
      _popitGame(std::make_unique<PopItGame>(_audio->Settings().GameMusicOn, _scope.signalBus)) {
    LoadLanguages(assetsDir);
    StartVoice(assetsDir);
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
    if (localization.LoadDirectory(std::filesystem::path(assetsDir) / "localization") == 0) {
        Log::Warning("Localization: no translations under {}; the game speaks its term names", assetsDir);
        return;
    }
    if (localization.IsEnabled("en")) localization.SetDefaultLanguage("en");
    // The device's language, unless the command line asks for another.
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
    if (!locale || !*locale) locale = std::getenv("LANG");
    localization.SelectStartLanguage(locale ? locale : "");
    const std::string& wanted = _host.Options().lang;
    if (!wanted.empty()) {
        if (localization.IsEnabled(wanted)) localization.SetCurrentLanguage(wanted);
        else Log::Warning("Localization: --lang {} is not one of the game's languages", wanted);
    }
    Log::Info("Localization: speaking {}", localization.CurrentLanguage().Value());
}

GameApp::~GameApp() {
    // Presenters in the scene hold references into this object: the scene goes first.
    while (_host.Root().ChildCount() > 0) _host.Root().Child(0).DetachFromParent();
    _scope.speech.reset();  // it plays through the mixer
    _audio.reset();
    _preferences->Save();
}

void GameApp::BuildScene() {
    auto& cameraNode = _host.Root().CreateChild("Main Camera");
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.orthographicSize = 5;
    camera.background = {0.62f, 0.86f, 0.96f, 1};
    _host.Root().CreateChild("World");

    auto& menuCanvas = MakeCanvas(_host.Root(), "Master Canvas", 0);
    MainMenuDeps deps{_sprites,
                      _views,
                      _tweener,
                      _scope.backButtonService,
                      [this] { _host.RequestClose(); },
                      [this](const StartGameData& data) { StartGame(data); }};
    deps.startMaze = [this](MazeTheme theme, MazeShape shape, std::int32_t from, std::int32_t to) {
        _mazeGame.StartNewRound(theme, shape, from, to);
    };
    deps.memoryGame = &_memoryGame;
    deps.startNumbers = [this] { StartNumbersLearningGameButton(_numbersGame, NumberLearningGame::CalcImages).Click(); };
    deps.startPopit = [this](const std::string& board) { StartPopitButton(*_popitGame, board).Click(); };
    deps.fullScreenGamesActive = {_mazeGame.IsActive(), _memoryGame.IsActive(), _numbersGame.IsActive(),
                                  _popitGame->IsActive()};
    deps.mainCamera = &cameraNode;
    deps.masterCanvas = &menuCanvas;
    deps.screenSize = _host.ScreenSize();
    _menu = BuildMainMenu(menuCanvas, deps);
    // A game's screen covers the menu entirely; not drawing the menu below it halves a frame's cost.
    _subscriptions += _scope.gameModel.IsRunning().Subscribe([&menuCanvas](bool running) { menuCanvas.SetActive(!running); });

    auto& puzzleCanvas = MakeCanvas(_host.Root(), "Game Canvas", 1);
    PuzzleScreenDeps puzzle{_host.Scheduler(),
                            _tweener,
                            _host.Input(),
                            _scope.signalBus,
                            _scope.gameModel,
                            _scope.puzzleRoundModel,
                            _scope.draggableElementModel,
                            _scope.dropZoneModelFactory,
                            _scope.coloredElementLogic,
                            _scope.backButtonService,
                            _sprites,
                            _pieces,
                            _store->CachedSprites(),
                            *_host.Root().FindChild("World")};
    puzzle.localization = &_scope.localization;
    _puzzle = BuildPuzzleScreen(puzzleCanvas, puzzle);
    _audio->BindPuzzle(_puzzle, _scope.draggableElementModel);
    if (_puzzle.draggable)
        _puzzle.draggable->AddComponent<DraggableElementSpeaker>().Bind(
            _scope.draggableElementModel, [this](const std::string& elementId) {
                _scope.speech->Speak(SpeechHelper::ElementIdToSpeechText(_scope.localization, elementId),
                                     &_audio->SpeechSource());
            });

    auto& scratchCanvas = MakeCanvas(_host.Root(), "Scratch Canvas", 2);
    _scratch = BuildScratchScreen(scratchCanvas, {_host.Scheduler(), _tweener, *_scratchInput, _scope.signalBus,
                                                  _scope.scratchRoundModel, _scope.gameModel, _sprites});
    auto& mazeCanvas = MakeCanvas(_host.Root(), "Maze Canvas", 3);
    MazeScreenDeps maze{_host.Scheduler(), _tweener, _host.Input(), _views, _scope.random, _mazeGame, _basket, _sprites,
                        _levels};
    maze.playSound = [cue = _audio->Cue()](const std::string& name) { cue(name); };
    maze.speak = [this](const std::string& text) { _scope.speech->Speak(text, &_audio->SpeechSource()); };
    _maze = BuildMazeScreen(*_host.Root().FindChild("World"), mazeCanvas, maze);
    _subscriptions += _basket.Collected.Subscribe([this] { ++_basketCatches; });
    // The game empties its current round exactly when a maze completes (an interrupted one stays).
    _subscriptions += _mazeGame.CurrentRound().Subscribe([this, previous = std::string()](const MazeRoundPtr& round) mutable {
        if (round) {
            previous = round->Id();
            return;
        }
        if (previous.empty()) return;
        ++_mazesCompleted;
        _mazeCompleted.OnNext(MazeGame::TitleFor(_mazeGame.Theme().Value(), previous.find("Circle") != std::string::npos
                                                                               ? MazeShape::Circle
                                                                               : MazeShape::Rect));
        previous.clear();
    });

    auto& memoryCanvas = MakeCanvas(_host.Root(), "Memory Canvas", 4);
    _memory = BuildMemoryScreen(memoryCanvas, {_tweener, _memoryGame, _sprites,
                                               [this](const std::string& term) {
                                                   _scope.speech->Speak(_scope.localization.Translate(term),
                                                                        &_audio->SpeechSource());
                                               },
                                               _audio->Cue()});
    // The game empties its current board when one is completed (and when the child leaves).
    _subscriptions += _memoryGame.CurrentRound().Subscribe([this, previous = MemoryRoundPtr()](const MemoryRoundPtr& round) mutable {
        if (!round && previous && previous->CurrentState().Value() == MemoryRound::State::Completed) {
            ++_memoryBoardsCompleted;
            _memoryCompleted.OnNext(TitleFor(previous->GameSize()));
        }
        previous = round;
    });

    auto& numbersCanvas = MakeCanvas(_host.Root(), "Numbers Canvas", 5);
    NumbersScreenDeps numbers{_host.Scheduler(), _scope.random, _tweener, *_scope.speech, _numbersGame, _scope.setProvider,
                              _sprites, _host.Input()};
    numbers.playCue = _audio->Cue();
    numbers.speakCompliment = [this] {
        SpeechServiceExtensions::SpeakRandomComplimentKid(*_scope.speech, _scope.localization, _scope.random);
    };
    _numbers = BuildNumbersScreen(*_host.Root().FindChild("World"), numbersCanvas, numbers);
    // An answer is counted when the board moves on to its demonstration.
    _subscriptions += _host.Scheduler().OnFrame([this, last = NumbersRoundPresenter::State::Offline](double) mutable {
        auto* presenter = _numbers.Presenter();
        auto now = presenter ? presenter->CurrentState() : NumbersRoundPresenter::State::Offline;
        if (now == NumbersRoundPresenter::State::RoundCompletedDemo && last != now) {
            ++_numbersRoundsCompleted;
            _numbersCompleted.OnNext(RoundTitle::NumbersLearningBoxes);
        }
        last = now;
    });

    auto& popitCanvas = MakeCanvas(_host.Root(), "Popit Canvas", 6);
    _popit = BuildPopItScreen(popitCanvas, {_host.Scheduler(), _tweener, *_popitGame, _host.Input(), _audio->Cue()});
    // The back key leaves a full-screen game through its home button, never past it to the menu.
    auto clickButton = [](Node* node) {
        return [node] {
            auto* button = node ? node->GetComponent<Button>() : nullptr;
            if (button && node->ActiveInHierarchy()) button->Click();
        };
    };
    auto& back = _scope.backButtonService;
    _backKeyLeaves.push_back(std::make_unique<BackKeyLeaves>(back, _mazeGame.IsActive(), [this] {
        if (_maze.exitButton) _maze.exitButton->Click();
    }));
    _backKeyLeaves.push_back(std::make_unique<BackKeyLeaves>(back, _memoryGame.IsActive(), clickButton(_memory.exitButton)));
    _backKeyLeaves.push_back(std::make_unique<BackKeyLeaves>(back, _numbersGame.IsActive(), clickButton(_numbers.ExitButtonNode())));
    _backKeyLeaves.push_back(std::make_unique<BackKeyLeaves>(back, _popitGame->IsActive(), clickButton(_popit.ExitButtonNode())));

    // The same home button as the board's; the back key reaches the scratch game through the
    // board's break-game button, which follows every game of the session.
    _scratchExit = &BuildGameExitControls(*_scratch.controls, {_host.Scheduler(), _tweener, &_scope.localization},
                                          [this] { _scope.gameModel.StopGame(); });

    MusicCues music;
    music.miniGamesActive = {_mazeGame.IsActive().AsObservable(), _memoryGame.IsActive().AsObservable(),
                             _numbersGame.IsActive().AsObservable()};
    music.roundsPresent = {
        _memoryGame.CurrentRound().AsObservable().Select([](const MemoryRoundPtr& r) { return r != nullptr; }),
        _numbersGame.CurrentRound().AsObservable().Select([](const std::shared_ptr<CalcRound>& r) { return r != nullptr; })};
    music.gameEvents = _scope.gameModel.GameEventsObservable();
    _audio->BindMusic(std::move(music), _scope.signalBus);
    BuildGrownUpsLayer();

    if (_menu) _analyticsEvents = std::make_unique<AnalyticsEventHandler>(*_scope.analytics, _menu->Model(), _scope.gameModel,
                                                                        _scope.signalBus);
    const char* lang = std::getenv("LANG");
    _bootstrap = std::make_unique<Bootstrap>(*_scope.analytics, *_analyticsStarter, *_preferences, _scope.localization,
                                             Localization::NativeName(Localization::LanguageFromLocale(lang ? lang : "")));
    _bootstrap->Initialize();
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
    _scope.speech = std::make_unique<TtsSpeechService>(_host.Scheduler(), std::move(engine), _scope.localization,
                                                       _audio->Mixer(), _clips.get());
    if (_host.IsDevelopmentBuild()) {
        _languageChanger = std::make_unique<LanguageChanger>(_scope.localization);
        InputRouter* input = &_host.Input();
        _subscriptions += _host.Scheduler().OnFrame([this, input](double) {
            if (input->KeyReleasedThisFrame(Key::L)) _languageChanger->CycleLanguage();
        });
    }
}

void GameApp::SayTerm(const std::string& term) { _scope.speech->Speak(_scope.localization.Translate(term)); }

void GameApp::BuildGrownUpsLayer() {
    // Above every game: the gate and the grown-ups' popups.
    auto& canvas = MakeCanvas(_host.Root(), "Popup Canvas", 20);
    auto& layer = CreateStretchedChild(canvas, "Popups");
    _gateView = &BuildParentalGatesPopup(layer, {_gate, _views, _scope.backButtonService, _tweener, &_scope.localization});
    _settingsPopup = BuildSettingsPopup(layer, {_audio->Settings(), _views, _scope.backButtonService, _tweener,
                                                &_scope.localization, PlayControls::SettingsRows});
    _grownUps = std::make_unique<GrownUps>(GrownUpsDeps{
        _host, _config, _dataDir, *_preferences, *_scope.analytics, *_http, _gate, _scope.localization, _scope.random,
        [this](const std::string& text) { _scope.speech->Speak(text, &_audio->SpeechSource()); }});
    if (Node* top = _menu ? _menu->Root().FindChild(CanvasSwitcher::TopViewName) : nullptr) {
        _settingsButton = &BuildSettingsButton(*top, {_gate, *_scope.analytics, _views, _tweener}).GetNode();
        _grownUps->BuildViews(layer, *top, _views, _scope.backButtonService, _tweener);
    }
    BuildPlayControls(layer);
}

void GameApp::BuildPlayControls(Node& popups) {
    PlayedGames games{_scope.gameModel, _mazeGame, _memoryGame, _numbersGame, *_popitGame, _scope.signalBus,
                      {_mazeCompleted.AsObservable(), _memoryCompleted.AsObservable(), _numbersCompleted.AsObservable()}};
    _playControls = std::make_unique<PlayControls>(
        PlayControlsDeps{_host, _dataDir, *_preferences, _gate, _audio->Mixer(),
                         [this](const std::string& term) {
                             _scope.speech->Speak(_scope.localization.Translate(term), &_audio->SpeechSource());
                         }},
        std::move(games));
    // Above the games and the menu, below the gate: a grown-up can still answer it over the rest.
    auto& restCanvas = MakeCanvas(_host.Root(), "Rest Canvas", 15);
    _playControls->BuildViews({popups, CreateStretchedChild(restCanvas, "Rest"), _settingsPopup.panel,
                               _settingsPopup.extraRowsTop, _settingsPopup.rowHeight, _views, _scope.backButtonService, _tweener,
                               &_scope.localization, [this](const std::string& game) { return GamePicture(game); }});
    _playControls->AddWeekButton(popups);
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

void GameApp::StartGame(const StartGameData& data) {
    if (data.GameType == GameType::ScratchPictureDrawing) {
        _scope.gameModel.StartGame(data.SetName, data.GameType);
        return;
    }
    _puzzle.gamePresenter->StartGameWithElementSet(data);
}

std::optional<GameType> GameApp::MenuKind() const { return _menu ? _menu->Model().GameType.Value() : std::nullopt; }
Node* GameApp::MenuKindButton(GameType type) const { return _menu ? _menu->FindButton(type) : nullptr; }
Node* GameApp::MenuSetButton(GameType type, const std::string& set) const {
    return _menu ? _menu->FindSetButton(type, set) : nullptr;
}
Node* GameApp::MenuBackButton(GameType type) const { return _menu ? _menu->FindBackButton(type) : nullptr; }

std::string GameApp::DefaultSet(GameType type) const {
    auto sets = OfferedSets(type);
    return sets.empty() ? std::string() : std::string(sets.front());
}

bool GameApp::Offers(GameType type, const std::string& set) const {
    for (auto s : OfferedSets(type))
        if (s == set) return true;
    return false;
}

Node* GameApp::GameExitButton(GameType type) const {
    if (type == GameType::Maze) return _maze.ExitButtonNode();
    if (type == GameType::Memory) return _memory.exitButton;
    if (type == GameType::NumbersLearning) return _numbers.ExitButtonNode();
    if (type == GameType::Popit) return _popit.ExitButtonNode();
    if (type == GameType::ScratchPictureDrawing) return _scratchExit ? &_scratchExit->StopButtonNode() : nullptr;
    return _puzzle.ExitButtonNode();
}
Node* GameApp::DraggableNode() const { return _puzzle.DraggableNode(); }
bool GameApp::DraggableShown() const {
    auto* image = _puzzle.draggableImage;
    return image && image->enabled && image->sprite && image->color.a >= 0.99f;
}
std::vector<std::pair<Node*, DropZoneModelPtr>> GameApp::Zones() const {
    std::vector<std::pair<Node*, DropZoneModelPtr>> zones;
    for (auto& zone : _puzzle.zones) zones.emplace_back(zone.node, zone.model);
    return zones;
}
Node* GameApp::ScratchPictureNode() const { return _scratch.picture; }

Node* GameApp::MenuMazeButton(const std::string& theme, const std::string& shape) const {
    if (!_menu) return nullptr;
    return _menu->FindMazeButton(theme == "forest" ? MazeTheme::Forest : MazeTheme::Water,
                                 shape == "circle" ? MazeShape::Circle : MazeShape::Rect);
}

bool GameApp::MazePlaying() const {
    auto round = _mazeGame.CurrentRound().Value();
    return round && round->CurrentState().Value() == MazeRound::State::Playing && _maze.PlayerNode();
}

std::vector<Vec2> GameApp::MazePathOnScreen() const {
    std::vector<Vec2> path;
    const auto* level = _maze.CurrentLevel();
    auto* maze = _maze.CurrentMaze();
    auto* camera = _maze.WorldCamera();
    auto* player = _maze.PlayerNode();
    if (!level || !maze || !camera || !player) return path;
    Vec2 screen = _host.ScreenSize();
    auto toWorld = maze->GetNode().WorldMatrix();
    path.push_back(camera->WorldToScreen(player->WorldPosition(), screen));
    for (auto& p : level->solution) path.push_back(camera->WorldToScreen(toWorld.Apply(p), screen));
    return path;
}

bool GameApp::MazeSparksFalling() const {
    auto* sparks = _maze.Sparks();
    return sparks && sparks->system.ParticleCount() > 0 && _maze.basket && _maze.basket->ActiveInHierarchy();
}

std::optional<Vec2> GameApp::BasketOnScreen() const {
    auto* camera = _maze.WorldCamera();
    if (!camera || !_maze.basket || !_maze.basket->ActiveInHierarchy()) return std::nullopt;
    return camera->WorldToScreen(_maze.basket->WorldPosition(), _host.ScreenSize());
}

std::optional<float> GameApp::NearestSparkX() const {
    auto* sparks = _maze.Sparks();
    auto* camera = _maze.WorldCamera();
    if (!sparks || !camera) return std::nullopt;
    std::vector<Particle> live;
    sparks->system.GetParticles(live);
    // The lowest spark lands first: stand under it.
    const Particle* lowest = nullptr;
    for (auto& p : live)
        if (!lowest || p.position.y < lowest->position.y) lowest = &p;
    if (!lowest) return std::nullopt;
    return camera->WorldToScreen(lowest->position.XY(), _host.ScreenSize()).x;
}
bool GameApp::ScratchWaiting() const { return _scratch.image && _scratch.image->enabled; }

}  // namespace td
