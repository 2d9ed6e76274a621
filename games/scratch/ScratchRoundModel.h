#pragma once
// One round of the scratch picture: a random picture of the set, uncovered by the child; the
// presenter reports when enough shows, and the results follow on a fixed timetable.
#include <optional>

#include "core/GameSignals.h"
#include "core/RoundModel.h"
#include "engine/core/Command.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"

namespace td {

class ScratchRoundModel final : public IRoundModel {
public:
    static constexpr double ResultsShownAfterSeconds = 4.0;
    static constexpr double RoundFinishedAfterSeconds = 5.0;

    ScratchRoundModel(SignalBus& signalBus, IRandom& random, FrameScheduler& scheduler);

    Command<> NotifyRoundFinished;
    ReadOnlyObservable<GameElementModelPtr> CurrentElement() const { return _currentElement; }

    void StartRound(GameType gameType, const std::vector<GameElementModelPtr>& modelsOfSelectedSet) override;

private:
    void OnRoundFinished();
    void CancelRoundTimers();

    ObservableValue<GameElementModelPtr> _currentElement;
    SignalBus& _signalBus;
    IRandom& _random;
    FrameScheduler& _scheduler;
    std::optional<Subscriptions> _roundTimers;
    Subscriptions _subscriptions;
};

}  // namespace td
