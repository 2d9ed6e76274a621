#pragma once
// The session of a drag-and-drop or scratch game: an endless chain of rounds over one element
// set and game kind, from StartGame until StopGame, published as a stream of game events.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "core/GameSignals.h"
#include "core/RoundModel.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"

namespace td {

class GameModel {
public:
    static constexpr double RoundTitleDelaySeconds = 2.0;

    GameModel(const IGameElementProvider& elementProvider, const IGameElementSetProvider& setProvider,
              SignalBus& signalBus, RoundModelFactory& roundFactory, FrameScheduler& scheduler);
    GameModel(const GameModel&) = delete;
    GameModel& operator=(const GameModel&) = delete;

    // Loads the catalog; called once at start-up.
    void Initialize();

    // Starts a game, or the next round of the current one.
    void StartGame(const std::string& dataSetName, td::GameType dataGameType);
    // Ends the current game; nothing happens when none is current.
    void StopGame();

    ReadOnlyObservable<bool> IsRunning() const { return _isRunning; }
    Observable<GameEventArgs> GameEventsObservable() const { return _gameEvents.AsObservable(); }
    const std::vector<GameElementSetModelPtr>& SetModels() const { return _setModels; }
    std::optional<td::GameType> GameType() const;
    IRoundModel* CurrentRound() const { return _currentRound; }

    static RoundTitle TitleFor(td::GameType gameType, const std::string& setId);

private:
    void OnStarting(const GameEventArgs& game);
    void OnStopping();
    std::vector<GameElementModelPtr> BuildElementModels(const std::string& setId) const;

    const IGameElementProvider& _elementProvider;
    const IGameElementSetProvider& _setProvider;
    SignalBus& _signalBus;
    RoundModelFactory& _roundFactory;
    FrameScheduler& _scheduler;

    Subject<GameEventArgs> _gameEvents;
    ReadOnlyObservable<bool> _isRunning;
    std::vector<GameElementSetModelPtr> _setModels;
    std::optional<GameEventArgs> _currentGame;
    std::vector<GameElementSetDto> _allSets;
    std::vector<GameElementDto> _allElements;
    IRoundModel* _currentRound = nullptr;
    Subscriptions _subscriptions;
    AliveToken _alive;
};

}  // namespace td
