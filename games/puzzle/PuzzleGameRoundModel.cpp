/*
 * Runs a round from the random choice of elements to the delayed closing signals. StartRound
 * announces the zones and then the first main element; each call of Reached either moves on to the
 * next element or makes the draggable ready for another try. The last correct drop starts two
 * timers, which end with the round-finished signal. That signal and an interruption both cancel
 * whatever timers remain.
 */
#include "games/puzzle/PuzzleGameRoundModel.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

PuzzleGameRoundModel::PuzzleGameRoundModel(const CheckerFactory& checkerFactory, SignalBus& signalBus,
                                           ColoredElementLogic& coloredElementLogic,
                                           DraggableElementModel& draggableElementModel, IRandom& random,
                                           FrameScheduler& scheduler)
    : _checkerFactory(checkerFactory),
      _signalBus(signalBus),
      _coloredElementLogic(coloredElementLogic),
      _draggableElementModel(draggableElementModel),
      _random(random),
      _scheduler(scheduler) {
    // An interrupted game must not show results or finish later. The finished signal also comes
    // from one of these timers, so the cancelling can run inside a timer's own callback.
    _subscriptions += Merge(_signalBus.GetStream<RoundFinishedSignal>().AsUnit(),
                            _signalBus.GetStream<GameInterruptedSignal>().AsUnit())
                          .Subscribe([this] { CancelRoundTimers(); });
}

void PuzzleGameRoundModel::StartRound(GameType gameType, const std::vector<GameElementModelPtr>& items) {
    _gameType = gameType;
    if (items.size() < ElementsPerRound)
        throw ArgumentException(
            "items", fmt::format("Can't start round with {0} element, 4 minimum required", items.size()));

    _roundItems = TakeRandom(items, ElementsPerRound, _random);

    // Only the first element's id decides the tint for the whole round. Upper-casing lets an id
    // such as "digit_3" match too.
    std::string firstId = _roundItems.front()->Id();
    std::transform(firstId.begin(), firstId.end(), firstId.begin(), [](unsigned char c) { return std::toupper(c); });
    _coloredElementLogic.SetActive.Execute(firstId.find("DIGIT") != std::string::npos ||
                                           firstId.find("SHAPE") != std::string::npos);

    if (gameType == GameType::Halves) {
        // Each side is drawn once per round, and the same object goes out with the zones and with
        // each main element, so both see the same choice of halves.
        auto sides = std::make_shared<HalfSides>();
        for (auto& item : _roundItems)
            sides->Set(item, _random.Value() >= 0.5 ? HalfElementActiveSide::Right : HalfElementActiveSide::Left);
        _elementSides = std::move(sides);
    } else {
        _elementSides = nullptr;
    }

    // The zones' order is drawn apart from the order the elements are asked for.
    auto zoneOrder = ShuffleByKeys(_roundItems, _random);
    // Fired before the first main element is chosen, so handlers can lay out the zones before an
    // element is asked for.
    _signalBus.Fire(RoundStartingSignal{zoneOrder, _elementSides});

    _currentIndex = 0;
    SelectNewMainElement();
}

void PuzzleGameRoundModel::SelectNewMainElement() {
    _currentMainElement = _roundItems[_currentIndex];
    // Moved on before the event goes out, so the index equals the number of elements already
    // offered.
    ++_currentIndex;
    _roundEvents.OnNext(RoundEventArgs(RoundEventType::MainEllementSelected,
                                       std::vector<GameElementModelPtr>{_currentMainElement}, _elementSides));
}

void PuzzleGameRoundModel::Reached(const DropZoneModelPtr& reachedModel) {
    TD_ASSERT(reachedModel != nullptr, "Reached needs the zone that was touched");
    if (!_currentMainElement) {
        Log::Warning("Puzzle: a drop before any round started is ignored");
        return;
    }
    auto checker = _checkerFactory.Create(_gameType);
    if (checker->IsCorrect(*reachedModel, _currentMainElement)) {
        // Handlers of the answer (the element hidden, the zone solved) run before the next element comes.
        _signalBus.Fire(CorrectAnswerSignal{reachedModel->GameEllement.Value()});
        // After the fourth element is offered the index is 4, so the fourth correct drop falls
        // through to the results.
        if (_currentIndex < _roundItems.size()) {
            SelectNewMainElement();
            return;
        }
        _signalBus.Fire(StartShowingRoundResultsSignal{});
        CancelRoundTimers();
        // Any earlier timers are gone by now. The results signal follows after 5 seconds and the
        // finished signal after 6, both counted from this drop.
        _roundTimers.emplace();
        *_roundTimers += _scheduler.Schedule(ResultsShownAfterSeconds,
                                             [this] { _signalBus.Fire(RoundResultsShownSignal{}); });
        *_roundTimers += _scheduler.Schedule(RoundFinishedAfterSeconds,
                                             [this] { _signalBus.Fire(RoundFinishedSignal{}); });
    } else {
        _signalBus.Fire(IncorrectAnswerSignal{});
        // The main element stays the same. Readiness has to be given back because the draggable's
        // own Reached event clears it.
        _draggableElementModel.SetReady.Execute();
    }
}

void PuzzleGameRoundModel::CancelRoundTimers() {
    if (!_roundTimers) return;
    // Move out first: the timer being cancelled may be the one running this.
    auto timers = std::move(*_roundTimers);
    // Emptied before the timers are cleared, so a nested call finds nothing to cancel and returns.
    _roundTimers.reset();
    timers.Clear();
}

}  // namespace td
