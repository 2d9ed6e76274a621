/*
 * Turns the maze's round states, the pointer and the catch count into what the basket, its counter
 * and the results popup should do. The visibility rules follow one round at a time and replace
 * their subscriptions when the next arrives. The popup copies the count when made, speaks it later
 * through the scheduler, and ends the round's results when it hides.
 */
#include "games/maze/BasketLogic.h"

#include <memory>
#include <utility>

#include "engine/core/Errors.h"

namespace td {

BasketVisibility::BasketVisibility(const MazeGame& game, FrameScheduler& scheduler) : _scheduler(scheduler) {
    _rounds = game.CurrentRound().Subscribe([this](const MazeRoundPtr& round) {
        // Empty values are ignored, so a fade-in still pending when a round ends is not cancelled
        // until another round is published.
        if (round) Follow(round);
    });
}

void BasketVisibility::Follow(const MazeRoundPtr& round) {
    _round.Clear();
    // Held by both the state callback and the clean-up below, so the flags last as long as the
    // round is followed and a repeated state triggers nothing.
    struct Seen {
        bool Setup = false;
        bool Results = false;
        Subscription Timer;
    };
    auto seen = std::make_shared<Seen>();
    // The timer does not exist yet, so the round's list holds a disposer that looks it up through
    // the shared struct when the list is cleared.
    _round += Subscription([seen] { seen->Timer.Dispose(); });
    _round += round->CurrentState().Subscribe([this, seen](MazeRound::State state) {
        if (state == MazeRound::State::LevelSetup && !seen->Setup) {
            seen->Setup = true;
            _hide.OnNext(Unit{});
        } else if (state == MazeRound::State::ShowingResults && !seen->Results) {
            seen->Results = true;
            seen->Timer = _scheduler.Schedule(FadeInDelaySeconds, [this] { _fadeIn.OnNext(Unit{}); });
        }
    });
}

std::optional<Vec3> BasketDrag::Drag(Vec3 pointerWorld) const {
    if (!_isDragged) return std::nullopt;
    return Vec3(pointerWorld.x, _storedY, 0.0f);
}

BasketScorePanelModel::BasketScorePanelModel(const BasketModel& basket) {
    _score = basket.TotalScore().Subscribe([this](std::int32_t total) {
        _text.Set(std::to_string(total));
        _shown.Set(total > 0);
    });
}

MazeBasketResultPopupModel::MazeBasketResultPopupModel(const MazeGame& game, const BasketModel& basket,
                                                       FrameScheduler& scheduler, SpeakFn speak)
    : _game(game), _scoreText(std::to_string(basket.TotalScore().Value())) {
    TD_ASSERT(speak, "the results popup needs a way to speak the count");
    // The count as it is then: a catch in the first half second is said, though not shown.
    _speakTimer = scheduler.Schedule(SpeakDelaySeconds, [score = basket.TotalScore(), speak = std::move(speak)] {
        speak(std::to_string(score.Value()));
    });
}

void MazeBasketResultPopupModel::OnHidingStarted() {
    if (_finished) return;
    // Set before the event is sent, so a call that comes back here while the round reacts is
    // ignored.
    _finished = true;
    // A copy: finishing empties CurrentRound while the round is still moving.
    MazeRoundPtr round = _game.CurrentRound().Value();
    if (round) round->SendEvent(MazeRound::Event::ResultsFinished);
}

}  // namespace td
