#include "games/scratch/ScratchRoundModel.h"

#include "engine/core/Log.h"

namespace td {

ScratchRoundModel::ScratchRoundModel(SignalBus& signalBus, IRandom& random, FrameScheduler& scheduler)
    : _signalBus(signalBus), _random(random), _scheduler(scheduler) {
    _subscriptions += NotifyRoundFinished.Subscribe([this] { OnRoundFinished(); });
    // A stopped game takes its pending results along: a late finish would restart whatever game
    // the child chose next.
    _subscriptions += _signalBus.Subscribe<GameInterruptedSignal>([this] { CancelRoundTimers(); });
}

void ScratchRoundModel::CancelRoundTimers() {
    if (!_roundTimers) return;
    auto timers = std::move(*_roundTimers);
    _roundTimers.reset();
    timers.Clear();
}

void ScratchRoundModel::StartRound(GameType /*gameType*/, const std::vector<GameElementModelPtr>& modelsOfSelectedSet) {
    if (modelsOfSelectedSet.empty()) {
        // The menu never offers an empty set; a round without a picture would wait forever.
        Log::Warning("Scratch: a round needs at least one element; none was given");
        return;
    }
    auto chosen = TakeRandom(modelsOfSelectedSet, 1, _random).front();
    _signalBus.Fire(RoundStartingSignal{modelsOfSelectedSet, nullptr});
    _currentElement.Set(chosen);
}

void ScratchRoundModel::OnRoundFinished() {
    _signalBus.Fire(StartShowingRoundResultsSignal{});
    CancelRoundTimers();
    _roundTimers.emplace();
    *_roundTimers += _scheduler.Schedule(ResultsShownAfterSeconds, [this] { _signalBus.Fire(RoundResultsShownSignal{}); });
    *_roundTimers += _scheduler.Schedule(RoundFinishedAfterSeconds, [this] { _signalBus.Fire(RoundFinishedSignal{}); });
}

}  // namespace td
