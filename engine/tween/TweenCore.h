#pragma once
// The state behind a Tween handle; used by the Tweener and by sequences, not by games.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Observable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace td::detail {

using Micros = std::int64_t;  // the scheduler's unit: whole microseconds keep ends exact

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    explicit TweenCore(Micros duration, Micros madeAt) : _duration(duration), _lastSeen(madeAt) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Moves the tween on by delta; returns the part of delta it did not use (after it ended).
    Micros Step(Micros delta);
    void Kill(bool complete);

    bool IsActive() const { return _active && !LinkExpired(); }
    bool IsComplete() const { return _completed; }
    bool HasStarted() const { return _started; }

    void AddOnComplete(std::function<void()> handler);
    virtual void SetEase(Ease ease) { _ease = ease; }
    void SetDelay(Micros delay);
    virtual void SetLoops(int count, LoopType type);
    void SetLink(std::weak_ptr<void> link);
    Observable<Unit> Completed();

    Micros Played() const { return _played; }
    virtual Micros Duration() const { return _duration; }
    // Delay and every loop: the time the tween takes in a sequence.
    Micros FullLength() const { return _delay + Duration() * (_loops > 0 ? _loops : 1); }
    int Loops() const { return _loops; }

    // The Tweener's bookkeeping: when it last stepped this tween, and whether a sequence took it.
    Micros& LastSeen() { return _lastSeen; }
    bool IsOwned() const { return _owned; }
    void TakeOwnership();
    // Back to the state before its first step, for a sequence that plays again.
    virtual void Rewind();

protected:
    // Reads start values; called once, when the delay has passed.
    virtual void Begin() {}
    // Plays delta past the start; returns the unused part once the tween has ended.
    virtual Micros Play(Micros delta) = 0;
    // Jumps to the final value (Kill(true)); Begin has already run.
    virtual void JumpToEnd() = 0;
    virtual void KillChildren() {}
    void Finish();
    bool LinkExpired() const { return _hasLink && _link.expired(); }

    Micros _duration;
    Micros _played = 0;
    Ease _ease = DefaultEase;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _active = true;

private:
    Micros _delay = 0;
    Micros _delayLeft = 0;
    Micros _lastSeen;
    bool _started = false;
    bool _completed = false;
    bool _owned = false;
    bool _hasLink = false;
    std::weak_ptr<void> _link;
    std::vector<std::function<void()>> _onComplete;
    std::shared_ptr<Subject<Unit>> _completedSubject;
};

// A tween over a span of time, looping and eased; subclasses turn progress into a value.
class TimedCore : public TweenCore {
public:
    using TweenCore::TweenCore;
    void Rewind() override;

protected:
    // t is the progress of the current play in [0, 1], already mirrored on yoyo's way back.
    virtual void Render(float t) = 0;
    Micros Play(Micros delta) override;
    void JumpToEnd() override;

private:
    void RenderNow();
    Micros _loopTime = 0;
    int _loopIndex = 0;
};

class SequenceCore : public TweenCore {
public:
    explicit SequenceCore(Micros madeAt) : TweenCore(0, madeAt) {}

    void Append(const std::shared_ptr<TweenCore>& tween);
    void AppendInterval(Micros length);
    void AppendCallback(std::function<void()> callback);

    void SetEase(Ease ease) override;
    void SetLoops(int count, LoopType type) override;
    Micros Duration() const override;
    void Rewind() override;

protected:
    Micros Play(Micros delta) override;
    void JumpToEnd() override;
    void KillChildren() override;

private:
    void RewindItems();
    struct Item {
        std::shared_ptr<TweenCore> tween;  // or
        Micros interval = 0;               // or
        std::function<void()> callback;
    };
    std::vector<Item> _items;
    size_t _cursor = 0;
    Micros _itemTime = 0;  // time spent in the current interval
    int _loopIndex = 0;
};

}  // namespace td::detail
