/*
 * Builds tween cores that ease a value, shake it or just wait, and steps the running ones once per
 * scheduler frame. The factories check their arguments, wrap them in a core stamped with the
 * current clock reading and pass it to Impl::Add, which lists it and returns a handle to the same
 * core. Frame gives each core without an owner the clock time passed since its last step, and the
 * cores turn progress into setter calls through Begin and Render. Owned and finished cores leave
 * the list when the frame ends.
 */
#include "engine/tween/Tweener.h"

#include <cmath>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/tween/TweenCore.h"

namespace td {

using detail::Micros;

namespace {

constexpr float TwoPi = 6.28318530717959f;

// Ends are returned as given so a tween lands on its exact target.
float Mix(float a, float b, float e) { return e == 0 ? a : e == 1 ? b : a + (b - a) * e; }
// Works component by component, so each one gets the exact-end check of the float version.
Vec2 Mix(Vec2 a, Vec2 b, float e) { return {Mix(a.x, b.x, e), Mix(a.y, b.y, e)}; }
Vec3 Mix(Vec3 a, Vec3 b, float e) { return {Mix(a.x, b.x, e), Mix(a.y, b.y, e), Mix(a.z, b.z, e)}; }
Color Mix(Color a, Color b, float e) {
    return {Mix(a.r, b.r, e), Mix(a.g, b.g, e), Mix(a.b, b.b, e), Mix(a.a, b.a, e)};
}

// Begin settles the start value and Render blends from it to the target, so a To follows whatever
// its target did up to the moment Begin runs.
template <class T>
class ValueCore final : public detail::TimedCore {
public:
    ValueCore(Micros duration, Micros now, std::function<T()> getter, std::function<void(T)> setter, T from, T to)
        : TimedCore(duration, now), _getter(std::move(getter)), _setter(std::move(setter)), _from(from), _to(to) {}

protected:
    void Begin() override {
        // With no getter the `from` passed in stands, which lets one class serve both To and
        // FromTo.
        if (_getter) _from = _getter();
    }
    // From 10 to 20 at an eased value of 0.25 the setter gets 10 + 10 * 0.25 = 12.5.
    void Render(float t) override { _setter(Mix(_from, _to, EaseValue(_ease, t))); }

private:
    std::function<T()> _getter;  // empty for FromTo
    std::function<void(T)> _setter;
    T _from;
    T _to;
};

template <class T>
class PunchCore final : public detail::TimedCore {
public:
    PunchCore(Micros duration, Micros now, std::function<T()> getter, std::function<void(T)> setter, T punch,
              int vibrato, float elasticity)
        : TimedCore(duration, now), _getter(std::move(getter)), _setter(std::move(setter)), _punch(punch),
          _vibrato(vibrato), _elasticity(elasticity) {}

protected:
    // Called without a check because MakePunch has asserted that the getter is set.
    void Begin() override { _start = _getter(); }
    void Render(float t) override {
        // Both ends write _start itself, so the resting value depends neither on the rounding of
        // the sine nor on what the ease returns at 1.
        if (t <= 0 || t >= 1) {
            _setter(_start);
            return;
        }
        // With a vibrato of 10 a full swing takes a tenth of the progress: t = 0.025 is the first
        // crest (1) and t = 0.075 the first trough (-1).
        float wave = std::sin(TwoPi * static_cast<float>(_vibrato) * t);
        // Only the swing away from the punch is scaled: an elasticity of 0.5 turns a trough of -1
        // into -0.5, and 0 removes it.
        if (wave < 0) wave *= _elasticity;
        // At a crest with an eased value of 0.75, a punch of 8 adds 8 * 0.25 = 2 to the start.
        _setter(_start + _punch * ((1 - EaseValue(_ease, t)) * wave));
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _punch;
    T _start{};
    int _vibrato;
    float _elasticity;
};

// Has no value to write, so only its length and its completion callback matter.
class DelayCore final : public detail::TimedCore {
public:
    using TimedCore::TimedCore;

protected:
    void Render(float) override {}
};

Micros DurationMicros(float seconds) {
    // Infinity would pass a plain >= 0 test, hence the separate check for a finite number.
    TD_ASSERT(std::isfinite(seconds) && seconds >= 0, "a tween's duration is in seconds, zero or more");
    return FrameScheduler::ToMicros(static_cast<double>(seconds));
}

}  // namespace

// Held by a shared_ptr so that the frame callback can lock it and keep it alive until Frame
// returns, even if a tween's callback destroys the Tweener.
struct Tweener::Impl {
    FrameScheduler* scheduler;
    // In the order made, which is also the order in which Frame steps them and KillAll kills them.
    std::vector<std::shared_ptr<detail::TweenCore>> tweens;

    Micros Now() const { return scheduler->NowMicros(); }

    Tween Add(std::shared_ptr<detail::TweenCore> core) {
        tweens.push_back(core);  // one made during Frame is stepped from the next frame on
        return Tween(std::move(core));
    }

    void Frame() {
        // One reading serves the whole loop, so every tween is stepped to the same moment.
        const Micros now = Now();
        // Fixed before the loop, so tweens appended by callbacks are not visited; indexes stay
        // valid when push_back reallocates, as iterators would not.
        const size_t count = tweens.size();
        for (size_t i = 0; i < count; ++i) {
            auto tween = tweens[i];  // a copy: the list may grow while it runs
            if (tween->IsOwned()) continue;
            // Measured per tween, since each has its own start: one made at 1,000,000 and stepped
            // at 1,016,000 gets 16,000.
            const Micros delta = now - tween->LastSeen();
            if (delta <= 0) continue;  // the clock has not moved for it
            // Written before Step, so this time already counts as spent while the step's callbacks
            // run.
            tween->LastSeen() = now;
            tween->Step(delta);
        }
        // Erasing waits for the end of the loop, because removing entries during it would shift
        // the indexes.
        std::erase_if(tweens, [](const auto& t) { return t->IsOwned() || !t->IsActive(); });
    }
};

Tweener::Tweener(FrameScheduler& scheduler) : _impl(std::make_shared<Impl>()) {
    _impl->scheduler = &scheduler;
    // A strong reference here would let the callback keep Impl and its tweens alive after the
    // Tweener is gone.
    _frame = scheduler.OnFrame([weak = std::weak_ptr<Impl>(_impl)](double) {
        if (auto impl = weak.lock()) impl->Frame();
    });
}

Tweener::~Tweener() = default;

namespace {
using CorePtr = std::shared_ptr<detail::TweenCore>;

template <class T>
CorePtr MakeTo(Micros now, std::function<T()> getter, std::function<void(T)> setter, T to, float duration) {
    TD_ASSERT(static_cast<bool>(getter) && static_cast<bool>(setter), "To needs a getter and a setter");
    // T{} is only a placeholder: Begin replaces it with the getter's value.
    return std::make_shared<ValueCore<T>>(DurationMicros(duration), now, std::move(getter), std::move(setter), T{}, to);
}
template <class T>
CorePtr MakeFromTo(Micros now, T from, T to, float duration, std::function<void(T)> setter) {
    TD_ASSERT(static_cast<bool>(setter), "FromTo needs a setter");
    return std::make_shared<ValueCore<T>>(DurationMicros(duration), now, nullptr, std::move(setter), from, to);
}
template <class T>
CorePtr MakePunch(Micros now, std::function<T()> getter, std::function<void(T)> setter, T punch, float duration,
                  int vibrato, float elasticity) {
    TD_ASSERT(static_cast<bool>(getter) && static_cast<bool>(setter), "Punch needs a getter and a setter");
    // A vibrato of 0 would make the sine zero throughout, so nothing would move.
    TD_ASSERT(vibrato >= 1, "a punch's vibrato counts its swings: 1 or more");
    TD_ASSERT(elasticity >= 0 && elasticity <= 1, "a punch's elasticity is from 0 to 1");
    return std::make_shared<PunchCore<T>>(DurationMicros(duration), now, std::move(getter), std::move(setter), punch,
                                          vibrato, elasticity);
}
template <class T>
CorePtr MakePointerTo(Micros now, T* target, T to, float duration) {
    TD_ASSERT(target != nullptr, "To needs a target to write to");
    // T is spelled out because it cannot be deduced from a lambda passed as a std::function.
    return MakeTo<T>(now, [target] { return *target; }, [target](T v) { *target = v; }, to, duration);
}
}  // namespace

Tween Tweener::To(std::function<float()> g, std::function<void(float)> s, float to, float duration) {
    return _impl->Add(MakeTo<float>(_impl->Now(), std::move(g), std::move(s), to, duration));
}
Tween Tweener::To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 to, float duration) {
    return _impl->Add(MakeTo<Vec2>(_impl->Now(), std::move(g), std::move(s), to, duration));
}
Tween Tweener::To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 to, float duration) {
    return _impl->Add(MakeTo<Vec3>(_impl->Now(), std::move(g), std::move(s), to, duration));
}
Tween Tweener::To(std::function<Color()> g, std::function<void(Color)> s, Color to, float duration) {
    return _impl->Add(MakeTo<Color>(_impl->Now(), std::move(g), std::move(s), to, duration));
}
Tween Tweener::To(float* target, float to, float duration) {
    return _impl->Add(MakePointerTo(_impl->Now(), target, to, duration));
}
Tween Tweener::To(Vec2* target, Vec2 to, float duration) {
    return _impl->Add(MakePointerTo(_impl->Now(), target, to, duration));
}
Tween Tweener::To(Vec3* target, Vec3 to, float duration) {
    return _impl->Add(MakePointerTo(_impl->Now(), target, to, duration));
}
Tween Tweener::To(Color* target, Color to, float duration) {
    return _impl->Add(MakePointerTo(_impl->Now(), target, to, duration));
}

Tween Tweener::FromTo(float from, float to, float duration, std::function<void(float)> s) {
    return _impl->Add(MakeFromTo<float>(_impl->Now(), from, to, duration, std::move(s)));
}
Tween Tweener::FromTo(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> s) {
    return _impl->Add(MakeFromTo<Vec2>(_impl->Now(), from, to, duration, std::move(s)));
}
Tween Tweener::FromTo(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> s) {
    return _impl->Add(MakeFromTo<Vec3>(_impl->Now(), from, to, duration, std::move(s)));
}
Tween Tweener::FromTo(Color from, Color to, float duration, std::function<void(Color)> s) {
    return _impl->Add(MakeFromTo<Color>(_impl->Now(), from, to, duration, std::move(s)));
}

Tween Tweener::Punch(std::function<float()> g, std::function<void(float)> s, float punch, float duration, int vibrato,
                     float elasticity) {
    return _impl->Add(MakePunch<float>(_impl->Now(), std::move(g), std::move(s), punch, duration, vibrato,
                                       elasticity));
}
// One wave value scales both components, so the point swings along a straight line through its
// start.
Tween Tweener::Punch(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 punch, float duration, int vibrato,
                     float elasticity) {
    return _impl->Add(MakePunch<Vec2>(_impl->Now(), std::move(g), std::move(s), punch, duration, vibrato,
                                       elasticity));
}
Tween Tweener::Punch(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 punch, float duration, int vibrato,
                     float elasticity) {
    return _impl->Add(MakePunch<Vec3>(_impl->Now(), std::move(g), std::move(s), punch, duration, vibrato,
                                       elasticity));
}

Tween Tweener::Delay(float seconds, std::function<void()> callback) {
    Tween tween = _impl->Add(std::make_shared<DelayCore>(DurationMicros(seconds), _impl->Now()));
    tween.SetEase(Ease::Linear).OnComplete(std::move(callback));
    return tween;
}

td::Sequence Tweener::MakeSequence() {
    auto core = std::make_shared<detail::SequenceCore>(_impl->Now());
    // The list and the returned Sequence share this core; the Tween handle that Add returns is not
    // needed.
    _impl->Add(core);
    return td::Sequence(std::move(core));
}

void Tweener::KillAll(bool complete) {
    auto tweens = _impl->tweens;  // kills may add tweens (from OnComplete); those live on
    for (auto& tween : tweens)
        if (!tween->IsOwned()) tween->Kill(complete);
}

// Counts instead of taking the list's size, since killed and newly owned tweens stay listed until
// a Frame ends.
std::size_t Tweener::ActiveCount() const {
    std::size_t count = 0;
    for (auto& tween : _impl->tweens)
        if (!tween->IsOwned() && tween->IsActive()) ++count;
    return count;
}

}  // namespace td
