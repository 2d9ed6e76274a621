#pragma once
// A game played as a session of the game model (the drag-and-drop board, the scratch picture): it
// runs while the model does, and its round model announces each round's end on the bus.
#include <functional>
#include <optional>

#include "core/GameModel.h"
#include "core/GameModule.h"
#include "core/GameSignals.h"

namespace td {

class SessionGameModule : public GameModule {
public:
    ReadOnlyObservable<bool> IsActive() const override { return _gameModel.IsRunning(); }
    bool FullScreen() const override { return false; }
    Observable<RoundTitle> RoundsCompleted() const override { return _completed.AsObservable(); }
    bool FinishesOnBus() const override { return true; }
    void Leave() override { _gameModel.StopGame(); }
    int Completed() const { return _count; }

protected:
    // Counts the rounds finished while the model runs one of this module's kinds.
    SessionGameModule(GameModel& gameModel, SignalBus& bus, std::function<bool(GameType)> owns)
        : _gameModel(gameModel), _owns(std::move(owns)) {
        // The title came with the round's start.
        _subscriptions += bus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& s) { _title = s.Title; });
        _subscriptions += bus.Subscribe<RoundFinishedSignal>([this] {
            auto type = _gameModel.GameType();
            if (!type || !_owns(*type)) return;
            ++_count;
            if (_title) _completed.OnNext(*_title);
        });
    }

private:
    GameModel& _gameModel;
    std::function<bool(GameType)> _owns;
    Subject<RoundTitle> _completed;
    std::optional<RoundTitle> _title;
    int _count = 0;
    Subscriptions _subscriptions;
};

}  // namespace td
