#pragma once
// One round of a drag-and-drop game: four random elements on four zones, offered one at a time,
// each drop judged by the game type's rule; results after the fourth correct drop.
#include <optional>
#include <vector>

#include "core/GameSignals.h"
#include "core/RoundModel.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "games/puzzle/CheckerFactory.h"
#include "games/puzzle/ColoredElementLogic.h"
#include "games/puzzle/DragAndDropModels.h"

namespace td {

class PuzzleGameRoundModel final : public IRoundModel {
public:
    static constexpr size_t ElementsPerRound = 4;
    static constexpr double ResultsShownAfterSeconds = 5.0;
    static constexpr double RoundFinishedAfterSeconds = 6.0;

    PuzzleGameRoundModel(const CheckerFactory& checkerFactory, SignalBus& signalBus,
                         ColoredElementLogic& coloredElementLogic, DraggableElementModel& draggableElementModel,
                         IRandom& random, FrameScheduler& scheduler);

    Observable<RoundEventArgs> RoundEventObservable() const { return _roundEvents.AsObservable(); }

    void StartRound(GameType gameType, const std::vector<GameElementModelPtr>& items) override;
    // Judges a drop of the draggable element on this zone.
    void Reached(const DropZoneModelPtr& reachedModel);

    const std::vector<GameElementModelPtr>& RoundItems() const { return _roundItems; }
    const GameElementModelPtr& CurrentMainElement() const { return _currentMainElement; }
    const HalfSidesPtr& ElementSides() const { return _elementSides; }

private:
    void SelectNewMainElement();
    void CancelRoundTimers();

    const CheckerFactory& _checkerFactory;
    SignalBus& _signalBus;
    ColoredElementLogic& _coloredElementLogic;
    DraggableElementModel& _draggableElementModel;
    IRandom& _random;
    FrameScheduler& _scheduler;

    Subject<RoundEventArgs> _roundEvents;
    size_t _currentIndex = 0;
    GameElementModelPtr _currentMainElement;
    std::vector<GameElementModelPtr> _roundItems;
    GameType _gameType = GameType::Shadows;
    HalfSidesPtr _elementSides;
    std::optional<Subscriptions> _roundTimers;
    Subscriptions _subscriptions;
};

}  // namespace td
