/*
 * Runs the chain of rounds by turning calls and bus signals into events on one stream and reacting
 * to some of those events itself. StartGame records the game and publishes Starting; the model's
 * own handler then builds fresh element models, starts a round and schedules its title signal. A
 * finished round on the bus calls StartGame again with the same set and kind, until StopGame
 * clears _currentGame. Initialize has to come first, since without the loaded sets every set id is
 * unknown and starting throws.
 */
#include "core/GameModel.h"

#include "content/ElementSets.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {
const char* BoolText(bool value) { return value ? "True" : "False"; }
}  // namespace

GameModel::GameModel(const IGameElementProvider& elementProvider, const IGameElementSetProvider& setProvider,
                     SignalBus& signalBus, RoundModelFactory& roundFactory, FrameScheduler& scheduler)
    : _elementProvider(elementProvider),
      _setProvider(setProvider),
      _signalBus(signalBus),
      _roundFactory(roundFactory),
      _scheduler(scheduler) {
    // The order of these subscriptions is the order of delivery: the model's own handlers run
    // before any presenter's, so listeners see RoundStarted before Starting for the same round.
    _isRunning = ReadOnlyObservable<bool>::FromStream(
        _gameEvents.AsObservable().Select([](const GameEventArgs& e) {
            // Stopping still counts as running; the value turns false with Finished, which
            // OnStopping sends in answer to Stopping.
            return e.EventType != GameEventType::SetModelsReceived && e.EventType != GameEventType::Finished;
        }),
        false);
    _subscriptions += _signalBus.Subscribe<RoundStartingSignal>([this] {
        Log::Info("GAME MODEL EVENT: ROUND STARTED");
        _gameEvents.OnNext(GameEventArgs(GameEventType::RoundStarted));
    });
    _subscriptions += _signalBus.Subscribe<RoundFinishedSignal>([this] {
        Log::Info("Game: round for '' restarting after round finished...");
        // A round that reports its end after StopGame starts no new one.
        if (!_currentGame) return;
        // A copy, because StartGame overwrites _currentGame while its dataSetName parameter still
        // refers to the string passed here.
        auto game = *_currentGame;
        StartGame(*game.ElementSetId, game.GameType);
    });
    _subscriptions += _gameEvents.AsObservable()
                          .Where([](const GameEventArgs& e) { return e.EventType == GameEventType::Starting; })
                          .Subscribe([this](const GameEventArgs& e) { OnStarting(e); });
    _subscriptions += _gameEvents.AsObservable()
                          .Where([](const GameEventArgs& e) { return e.EventType == GameEventType::Stopping; })
                          .Subscribe([this] { OnStopping(); });
    _subscriptions += _isRunning.Subscribe([](bool running) { Log::Info("GameModel: IS Running = {}", BoolText(running)); });
}

void GameModel::Initialize() {
    _subscriptions += _setProvider.SetsObservable().Subscribe([this](const std::vector<GameElementSetDto>& sets) {
        _allSets = sets;
        _setModels.clear();
        for (auto& set : _allSets) _setModels.push_back(std::make_shared<GameElementSetModel>(set.Id));
        // The element records are requested only after this, so with providers that deliver on
        // subscription a listener must not start a game from this event: no records would be there
        // yet.
        _gameEvents.OnNext(GameEventArgs(GameEventType::SetModelsReceived, _setModels));
    });
    _subscriptions += _elementProvider.AllElementsObservable().Subscribe(
        [this](const std::vector<GameElementDto>& elements) { _allElements = elements; });
}

std::optional<td::GameType> GameModel::GameType() const {
    if (!_currentGame) return std::nullopt;
    return _currentGame->GameType;
}

void GameModel::StartGame(const std::string& dataSetName, td::GameType dataGameType) {
    GameEventArgs starting(GameEventType::Starting, dataSetName, dataGameType);
    // Set before the event goes out, so that listeners to Starting already read the new kind from
    // GameType().
    _currentGame = starting;
    _gameEvents.OnNext(starting);
}

std::vector<GameElementModelPtr> GameModel::BuildElementModels(const std::string& setId) const {
    const GameElementSetDto* set = nullptr;
    for (auto& s : _allSets)
        if (s.Id == setId) {
            set = &s;
            break;
        }
    if (!set) throw ArgumentOutOfRangeException("dataSetName", setId, fmt::format("no element set '{}'", setId));
    // Catalog order, one new model per listed id.
    std::vector<GameElementModelPtr> models;
    // The outer loop over the catalog decides the order: the digits set lists digit_0 last, yet
    // its model comes first. An id listed twice would give two models.
    for (auto& record : _allElements)
        for (auto& id : set->ElementIds)
            if (id == record.Id) models.push_back(std::make_shared<GameElementModel>(record));
    return models;
}

void GameModel::OnStarting(const GameEventArgs& game) {
    const auto& setId = *game.ElementSetId;
    Log::Info("Starting game '{0}', with set '{1}'", ToString(game.GameType), setId);
    auto models = BuildElementModels(setId);
    Log::Info("Game starting round with set = {0} and {1} elements within", setId, models.size());
    // Borrowed from the factory. StopGame does not clear it, so CurrentRound() goes on returning
    // the last round after a stop.
    _currentRound = &_roundFactory.Create(game.GameType);
    _currentRound->StartRound(game.GameType, models);
    auto title = TitleFor(game.GameType, setId);
    // Deliberately not cancelled by a stop: listeners rely on the late signal.
    auto timer = _scheduler.Schedule(RoundTitleDelaySeconds, [this, alive = _alive.Watch(), title] {
        // The detached timer can outlive the model; this check comes before _signalBus is reached
        // through this. The title was captured by value, so a late signal still names its own
        // round.
        if (alive.expired()) return;
        _signalBus.Fire(RoundStartedSignal{title});
    });
    timer.Detach();
}

void GameModel::OnStopping() {
    Log::Info("Stopping game handler");
    // Present here because StopGame clears it only after Stopping has been delivered.
    auto game = *_currentGame;
    _gameEvents.OnNext(GameEventArgs(GameEventType::Finished, *game.ElementSetId, game.GameType));
}

void GameModel::StopGame() {
    if (!_currentGame) return;
    auto game = *_currentGame;
    _signalBus.Fire(GameInterruptedSignal{});
    _gameEvents.OnNext(GameEventArgs(GameEventType::Stopping, *game.ElementSetId, game.GameType));
    // Cleared last, as OnStopping still reads it during the event above.
    _currentGame.reset();
}

// Only Shadows looks at the set: the digits set gives ShadowsDigits, while Feed gives Feed
// whatever the set. A set Shadows has no title for throws, as does a kind without a case.
RoundTitle GameModel::TitleFor(td::GameType gameType, const std::string& setId) {
    switch (gameType) {
        case td::GameType::Shadows:
            if (setId == ElementSets::Farm || setId == ElementSets::Africa || setId == ElementSets::Dinosaurs)
                return RoundTitle::ShadowsSets;
            if (setId == ElementSets::Digits) return RoundTitle::ShadowsDigits;
            if (setId == ElementSets::Shapes) return RoundTitle::ShadowsShapes;
            throw ArgumentOutOfRangeException("dataSetName", setId,
                                              fmt::format("no Shadows round title for set '{}'", setId));
        case td::GameType::Halves: return RoundTitle::Halves;
        case td::GameType::Feed: return RoundTitle::Feed;
        case td::GameType::Houses: return RoundTitle::Houses;
        case td::GameType::ScratchPictureDrawing: return RoundTitle::ScratchPictureDrawing;
        default:
            throw ArgumentOutOfRangeException("GameType", std::string(ToString(gameType)),
                                              fmt::format("can't understand game mode ={}", ToString(gameType)));
    }
}

}  // namespace td
