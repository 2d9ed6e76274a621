#pragma once
// Handles to running tweens, eased with OutQuad unless SetEase says otherwise. A handle is a
// shared pointer to the tween's state: copy it freely, keep it to kill the tween later, or drop
// it (the tween runs on; the Tweener holds it).
//
// Time: a tween counts from the clock reading at which it was made and moves only when the
// scheduler's clock moves. Its OnComplete runs once, in the frame whose clock reaches
// start + delay + duration * loops, after the end value was set exactly.
#include <functional>
#include <memory>

#include "engine/core/Observable.h"
#include "engine/tween/Ease.h"

namespace td {

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

enum class LoopType {
    Restart,  // every loop runs start -> end again
    Yoyo,     // odd loops run end -> start
};

class Tween {
public:
    Tween() = default;  // an empty handle: inactive, and Kill does nothing
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    // Stops the tween. complete=true first sets the final value and runs OnComplete (once);
    // complete=false leaves the target where it is and runs nothing. Safe from any callback.
    void Kill(bool complete = false);
    // Running or waiting for its delay, and its link (if any) is alive.
    bool IsActive() const;
    // Ended by reaching its end or by Kill(true).
    bool IsComplete() const;

    // Adds a handler run when the tween completes; handlers run in the order added.
    Tween& OnComplete(std::function<void()> handler);
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts; the start value of To and Punch is read when it ends.
    Tween& SetDelay(float seconds);
    // count plays in all (1 = once, -1 = forever); set before the tween starts.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Kills the tween (without completing it) once the linked object has expired.
    Tween& SetLink(std::weak_ptr<void> link);

    // Seconds played, the delay left out, over all loops.
    float Elapsed() const;
    // Seconds of one play, the delay and loops left out.
    float Duration() const;
    // Yields once and completes when the tween completes; completes empty if it is killed.
    Observable<Unit> Completed() const;

    bool operator==(const Tween& other) const { return _core == other._core; }
    const std::shared_ptr<detail::TweenCore>& Core() const { return _core; }

protected:
    detail::TweenCore& Checked() const;

    std::shared_ptr<detail::TweenCore> _core;
};

// Tweens, pauses and callbacks played one after another. Items are appended while the
// sequence is being built; a tween handed to Append is taken out of the Tweener's own list and
// driven by the sequence (its delay counts as part of its turn). Kill stops the current item
// and drops the rest; Kill(true) completes them all in order, callbacks included.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

    Sequence& Append(const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    detail::SequenceCore& Sequenced() const;
};

}  // namespace td
