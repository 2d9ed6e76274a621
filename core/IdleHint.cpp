#include "core/IdleHint.h"

#include <algorithm>

namespace td {

void IdleHintModel::Step(double dt, bool touched, bool allowed) {
    if (touched || !allowed) {
        _counting = false;
        _showing.Set(false);
        return;
    }
    if (!_counting) {
        _counting = true;
        _idle = 0;
        _due = _timing.idleSeconds;
    }
    _idle += dt;
    if (_showing.Value()) {
        if (_idle - _shownAt < _timing.showSeconds) return;
        _showing.Set(false);
        _due = _idle + _timing.repeatSeconds;
    }
    if (_idle >= _due) {
        _shownAt = _idle;
        ++_shows;
        _showing.Set(true);
    }
}

IdleHintPresenter::IdleHintPresenter(IdleHintDeps deps, IdleHintTiming timing)
    : _deps(std::move(deps)), _model(timing) {
    _subscriptions += _deps.scheduler.OnFrame([this](double dt) { Frame(dt); });
    _subscriptions += _model.Showing().Subscribe([this](bool showing) {
        if (showing && _move) _deps.hand.Play(*_move);
        if (!showing && _deps.hand.Playing()) _deps.hand.Hide();
    });
}

void IdleHintPresenter::Frame(double dt) {
    // A thumb resting still on the glass is no sign of play; a finger that lands, moves or lifts is.
    const auto& touches = _deps.input.Touches();
    const bool touched = std::any_of(touches.begin(), touches.end(),
                                     [](const Touch& t) { return t.phase != TouchPhase::Stationary; });
    if (touched) {
        _deps.hand.Hide(false);  // the child's own finger: out of its way at once
        _sinceAsked = AskEverySeconds;
    } else if ((_sinceAsked += dt) >= AskEverySeconds) {
        _sinceAsked = 0;
        _move = _deps.covered() ? std::nullopt : _deps.move();
    }
    _model.Step(dt, touched, _move.has_value());
    _deps.hand.Update(dt);
}

}  // namespace td
