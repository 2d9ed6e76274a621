#pragma once
// Tweens on the virtual clock. Every tween eases with OutQuad unless SetEase says otherwise.
//
// One Tweener per app, made on the app's FrameScheduler (which must outlive it). It steps every
// running tween once per frame, from scheduler.OnFrame, by the time the clock moved since that
// tween last moved. Rules that follow from it:
//   - a tween counts from the clock reading at which it was made; one made inside the
//     Tweener's own frame work (an OnComplete, a setter) is made at that frame's end time, so
//     it first moves with the next frame's step and never gets the current step's remainder;
//   - the frame whose clock reaches start + delay + duration sets the end value exactly, even if
//     the step overshoots, and runs OnComplete then, once;
//   - killing any tween from any callback is safe; a killed tween leaves the list after the frame.
//
// Targets are getter/setter functions (or plain pointers, which must outlive the tween; tie the
// tween to its owner with SetLink so it dies quietly with it).
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Scheduler.h"
#include "engine/tween/Tween.h"

namespace td {

class Tweener {
public:
    explicit Tweener(FrameScheduler& scheduler);
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // From the getter's value when the tween starts (after its delay) to `to`.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration);
    Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration);
    Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration);
    Tween To(float* target, float to, float duration);
    Tween To(Vec2* target, Vec2 to, float duration);
    Tween To(Vec3* target, Vec3 to, float duration);
    Tween To(Color* target, Color to, float duration);

    // From a fixed value; the setter first gets `from` when the tween starts.
    Tween FromTo(float from, float to, float duration, std::function<void(float)> setter);
    Tween FromTo(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> setter);
    Tween FromTo(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> setter);
    Tween FromTo(Color from, Color to, float duration, std::function<void(Color)> setter);

    // A shake around the value read when the punch starts, ending exactly on that value.
    //   offset(t) = punch * (1 - ease(t)) * w(t),   w(t) = sin(2 pi * vibrato * t), t in [0, 1]
    // where the negative half-waves of w are scaled by elasticity. So it first moves towards
    // start + punch, swings `vibrato` times, and never leaves [start - elasticity * punch,
    // start + punch]. The ease (OutQuad by default) shapes only how the swing dies away; the
    // swing's rhythm stays even. vibrato >= 1, elasticity in [0, 1].
    Tween Punch(std::function<float()> getter, std::function<void(float)> setter, float punch, float duration,
                int vibrato = 10, float elasticity = 1);
    Tween Punch(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 punch, float duration,
                int vibrato = 10, float elasticity = 1);
    Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch, float duration,
                int vibrato = 10, float elasticity = 1);

    // Runs callback after `seconds` (a tween with no target; Kill cancels it).
    Tween Delay(float seconds, std::function<void()> callback);

    // An empty sequence, started at once: append its items right away, in the same frame.
    td::Sequence MakeSequence();

    // Kills every tween and sequence (complete = true completes them, in the order made).
    void KillAll(bool complete = false);
    // Running tweens and sequences (a sequence counts once, whatever it holds).
    std::size_t ActiveCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
    Subscription _frame;
};

}  // namespace td
