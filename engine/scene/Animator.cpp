/*
 * Turns elapsed seconds into a fraction of the current state's length and hands it to that state's
 * pose function. Play sets the shared index and time, and Update advances them. After Bind,
 * scheduler frames drive Update only while the component is enabled and its node active.
 */
#include "engine/scene/Animator.h"

#include <cmath>

#include "engine/core/Log.h"

namespace td {

void Animator::Bind(FrameScheduler& scheduler) {
    _frames = scheduler.OnFrame([this](double dt) {
        if (enabled && GetNode().ActiveInHierarchy()) Update(dt);
    });
}

void Animator::AddState(State state) { _states.push_back(std::move(state)); }

const Animator::State* Animator::Find(const std::string& name) const {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Play(const std::string& name, float normalizedTime) {
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == name) {
            _current = i;
            _time = normalizedTime;
            // Posed at once, without waiting for the next Update.
            if (_states[i].apply) _states[i].apply(GetNode(), _time);
            return;
        }
    Log::Warning("Animator: no state '{}' on '{}'", name, GetNode().GetPath());
}

void Animator::Update(double dt) {
    if (_states.empty()) return;
    const State& state = _states[_current];
    // With length 2, a dt of 0.5 adds 0.25; the minimum avoids dividing by zero.
    _time += static_cast<float>(dt / std::max(1e-6, state.length));
    if (_time >= 1) {
        if (state.loop) {
            // Keeps the overshoot: 1.25 wraps to 0.25.
            _time -= std::floor(_time);
        } else {
            if (state.apply) state.apply(GetNode(), 1);
            _current = 0;  // back to the default state
            _time = 0;
        }
    }
    // Fetched again because a finished one-shot has just switched to state 0, which is posed in
    // this same call.
    const State& now = _states[_current];
    if (now.apply) now.apply(GetNode(), _time);
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return _states.empty() ? none : _states[_current].name;
}

void RandomAnimatorStart::Start(IRandom& random) {
    auto* animator = GetNode().GetComponent<Animator>();
    if (!animator) return;
    animator->Play(animator->CurrentState(), static_cast<float>(random.Value()));
}

}  // namespace td
