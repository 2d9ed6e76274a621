#pragma once
// The rules of the basket game after a maze, without its scene objects:
//   BasketVisibility           - when the basket hides and when it fades back in, per round
//   BasketDrag                 - the basket follows the finger sideways only
//   BasketScorePanelModel      - the counter's text and whether it shows
//   MazeBasketResultPopupModel - what the results popup shows and says, and ending the round
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "games/maze/BasketModel.h"
#include "games/maze/MazeGame.h"

namespace td {

class BasketVisibility {
public:
    static constexpr double FadeInDelaySeconds = 1.0;  // after the finish is reached
    static constexpr double FadeInSeconds = 1.0;        // for the view's tween from alpha 0

    BasketVisibility(const MazeGame& game, FrameScheduler& scheduler);
    BasketVisibility(const BasketVisibility&) = delete;
    BasketVisibility& operator=(const BasketVisibility&) = delete;

    // The first time a round reaches LevelSetup: hide the basket.
    Observable<Unit> HideRequested() const { return _hide.AsObservable(); }
    // 1 s after a round first reaches ShowingResults: show the basket at alpha 0 and fade it in.
    Observable<Unit> FadeInRequested() const { return _fadeIn.AsObservable(); }

private:
    void Follow(const MazeRoundPtr& round);

    FrameScheduler& _scheduler;
    Subject<Unit> _hide;
    Subject<Unit> _fadeIn;
    Subscriptions _round;  // dropped when the next round is published, pending timer included
    Subscription _rounds;
};

class BasketDrag {
public:
    // storedY: the basket's world height when it was made; it never leaves it.
    explicit BasketDrag(float storedY) : _storedY(storedY) {}

    void BeginDrag() { _isDragged = true; }
    // The basket's new world position for a pointer at `pointerWorld`, or nothing when not dragged.
    std::optional<Vec3> Drag(Vec3 pointerWorld) const;
    void EndDrag() { _isDragged = false; }

    bool IsDragged() const { return _isDragged; }
    float StoredY() const { return _storedY; }

private:
    bool _isDragged = false;
    float _storedY;
};

class BasketScorePanelModel {
public:
    explicit BasketScorePanelModel(const BasketModel& basket);
    BasketScorePanelModel(const BasketScorePanelModel&) = delete;
    BasketScorePanelModel& operator=(const BasketScorePanelModel&) = delete;

    ReadOnlyObservable<std::string> Text() const { return _text.AsReadOnly(); }
    // Shown from the first catch of a maze; hidden at 0.
    ReadOnlyObservable<bool> Shown() const { return _shown.AsReadOnly(); }

private:
    ObservableValue<std::string> _text{std::string("0")};
    ObservableValue<bool> _shown{false};
    Subscription _score;
};

// Made each time the results popup is shown, and dropped with it.
class MazeBasketResultPopupModel {
public:
    using SpeakFn = std::function<void(const std::string& text)>;
    static constexpr double SpeakDelaySeconds = 0.5;

    MazeBasketResultPopupModel(const MazeGame& game, const BasketModel& basket, FrameScheduler& scheduler,
                               SpeakFn speak);
    MazeBasketResultPopupModel(const MazeBasketResultPopupModel&) = delete;
    MazeBasketResultPopupModel& operator=(const MazeBasketResultPopupModel&) = delete;

    // The count when the popup was made; later catches do not change it.
    const std::string& ScoreText() const { return _scoreText; }

    // The popup has started hiding: the current round has finished its results. Only the first call counts.
    void OnHidingStarted();

private:
    const MazeGame& _game;
    std::string _scoreText;
    bool _finished = false;
    Subscription _speakTimer;  // ends with the popup
};

}  // namespace td
