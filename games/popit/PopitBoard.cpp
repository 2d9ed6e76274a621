/*
 * Keeps a pop-it board's state and moves it frame by frame. PopitInput passes a hit to the
 * bubble's PopitButton, which flips its side at once while scheduler callbacks carry the blend
 * weight after it. PopitRotator turns pointer points into tilts for PopitInput. Tilts and the
 * turn-over write the same orientation, so a tilt during a turn lasts only until the turn's next
 * step.
 */
#include "games/popit/PopitBoard.h"

#include <utility>
#include <cmath>
#include <memory>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {
// The signed difference to -> from in (-180, 180], so a turn takes the shortest way.
float ShortestDelta(float from, float to) {
    // fmod stays between -360 and 360, so one correction is enough: from -100 to 90 gives 190,
    // which becomes -170.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Progress 0..1 of an animation; summed frame steps land a hair short of the duration, which still counts as done.
float Progress(double elapsed, double duration) {
    constexpr double Slack = 1e-6;
    return elapsed + Slack >= duration ? 1.0f : static_cast<float>(elapsed / duration);
}
}  // namespace

PopitButton::PopitButton(FrameScheduler& scheduler, float timeToSwitch, std::function<void()> onPop)
    : _scheduler(scheduler), _timeToSwitch(timeToSwitch), _onPop(std::move(onPop)) {
    // The negated test catches NaN as well as negatives; zero passes and makes Toggle switch
    // without animating.
    if (!(_timeToSwitch >= 0.0f)) {
        Log::Warning("PopitButton: timeToSwitch {} is not a duration; using {}", _timeToSwitch, DefaultTimeToSwitch);
        _timeToSwitch = DefaultTimeToSwitch;
    }
}

void PopitButton::Toggle() {
    _currentSide = OtherSide();
    // The direction follows the shape's side, not its exact weight: a pop during a pop restarts at an end.
    const float from = _weight.Value() > 0.0f ? 100.0f : 0.0f;
    const float to = 100.0f - from;
    // Stops a running animation before the new weight is set. A pop at weight 40 on the way to 100
    // snaps to 100 and runs down to 0.
    _animation.Dispose();
    if (_timeToSwitch <= 0.0f) {
        _weight.Set(to);
    } else {
        _weight.Set(from);
        auto elapsed = std::make_shared<double>(0.0);
        _animation = _scheduler.OnFrame([this, elapsed, from, to](double dt) {
            *elapsed += dt;
            const float t = Progress(*elapsed, _timeToSwitch);
            _weight.Set(Lerp(from, to, t));
            if (t >= 1.0f) _animation.Dispose();
        });
    }
    if (_onPop) _onPop();
}

PopitRotator::PopitRotator(Rect rect, float oxFrom, float ozFrom) : _rt(rect), _oxFrom(oxFrom), _ozFrom(ozFrom) {
    TD_ASSERT(rect.w > 0 && rect.h > 0, "the tilt area needs a rectangle with a positive size");
}

void PopitRotator::Frame(std::optional<Vec2> localPoint) {
    if (!_moving || !localPoint || !_rt.Contains(*localPoint)) return;
    // Height 200, y 50 and _oxFrom 20 give 50 / 100 * 20 = 10 degrees.
    _rotation.OnNext(Vec3{localPoint->y / (_rt.h * 0.5f) * _oxFrom, 0.0f, localPoint->x / (_rt.w * 0.5f) * _ozFrom});
}

PopitInput::PopitInput(FrameScheduler& scheduler, PopitRotator& rotator) : _scheduler(scheduler) {
    _tilt = rotator.RotationOccured().Subscribe([this](const Vec3& tilt) { ApplyTilt(tilt); });
}

void PopitInput::AddButton(std::int32_t id, PopitButton& button) {
    auto [it, added] = _buttons.try_emplace(id, &button);
    TD_ASSERT(added, "each bubble of a board needs its own id");
}

void PopitInput::OnPointerHit(std::optional<std::int32_t> bubbleId) {
    if (!bubbleId) return;
    auto it = _buttons.find(*bubbleId);
    if (it == _buttons.end()) return;
    // A popped bubble faces away now, so a resting finger pops it once only.
    if (it->second->CurrentSide() == _side) it->second->Toggle();
}

// The interactable flag doubles as the lock against a second turn. _side changes at the start, so
// hits during the turn already count against the new side.
bool PopitInput::ClickRotate() {
    if (!_rotateInteractable.Value()) return false;
    _rotateInteractable.Set(false);
    const std::int32_t old = _side;
    _side = OtherSide();

    const Vec3 from = _orientation.Value();
    const float targetX = old == 0 ? 90.0f : -90.0f;
    const Vec3 delta{ShortestDelta(from.x, targetX), ShortestDelta(from.y, 0.0f), ShortestDelta(from.z, 0.0f)};
    auto elapsed = std::make_shared<double>(0.0);
    _turn = _scheduler.OnFrame([this, elapsed, from, delta, targetX](double dt) {
        *elapsed += dt;
        const float t = Progress(*elapsed, TurnSeconds);
        if (t < 1.0f) {
            _orientation.Set(from + delta * t);
            return;
        }
        // Writes the target itself, not the sum: a turn from 90 adds 180 and nears 270, the same
        // pose as -90.
        _orientation.Set(Vec3{targetX, 0.0f, 0.0f});
        _rotateInteractable.Set(true);
        _turn.Dispose();
    });
    return true;
}

void PopitInput::ApplyTilt(Vec3 tilt) { _orientation.Set(Vec3{tilt.x + BaseTilt(_side), 0.0f, tilt.z}); }

}  // namespace td
