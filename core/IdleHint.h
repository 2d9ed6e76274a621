#pragma once
// The idle hint: when no finger has landed, moved or lifted for a while during play, a hand shows the
// move, then again at a calm interval while the child stays still. Any touch hides it at once.
//
//   IdleHintModel       the timer alone: idle seconds in, Showing out
//   IdleHintPresenter   each frame: the router's touches and the game's move in, the hand out
#include <functional>
#include <optional>

#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Input.h"
#include "engine/ui/HintHand.h"

namespace td {

struct IdleHintTiming {
    double idleSeconds = 6;    // still for this long: the first hint
    double showSeconds = 4.5;  // one hint at most this long
    double repeatSeconds = 8;  // from the end of one hint to the next, while still idle
};

class IdleHintModel {
public:
    explicit IdleHintModel(IdleHintTiming timing = {}) : _timing(timing) {}

    // One frame: `touched` when a finger was on the glass, `allowed` while a move waits on an
    // uncovered board. Either resets the idle time.
    void Step(double dt, bool touched, bool allowed);

    ReadOnlyObservable<bool> Showing() const { return _showing; }
    // Hints begun so far.
    int Shows() const { return _shows; }
    const IdleHintTiming& Timing() const { return _timing; }

private:
    IdleHintTiming _timing;
    ObservableValue<bool> _showing{false};
    double _idle = 0;
    double _due = 0;
    double _shownAt = 0;
    int _shows = 0;
    bool _counting = false;
};

struct IdleHintDeps {
    FrameScheduler& scheduler;
    const InputRouter& input;
    HintHand& hand;
    // The move to show now, in screen pixels; none while there is none (a win, a loading board).
    std::function<std::optional<HintGesture>()> move;
    // True while something (a gate, the settings) covers the game.
    std::function<bool()> covered;
};

class IdleHintPresenter {
public:
    // How often the game is asked for its move while nobody touches (it walks the board's nodes).
    static constexpr double AskEverySeconds = 0.25;

    explicit IdleHintPresenter(IdleHintDeps deps, IdleHintTiming timing = {});
    IdleHintPresenter(const IdleHintPresenter&) = delete;
    IdleHintPresenter& operator=(const IdleHintPresenter&) = delete;

    const IdleHintModel& Model() const { return _model; }
    const HintHand& Hand() const { return _deps.hand; }

private:
    void Frame(double dt);

    IdleHintDeps _deps;
    IdleHintModel _model;
    std::optional<HintGesture> _move;
    double _sinceAsked = AskEverySeconds;
    Subscriptions _subscriptions;
};

}  // namespace td
