/*
 * Advances tweens and sequences in whole microseconds and forwards the handles' calls to that
 * state. Step spends time on the delay, runs Begin, then passes the rest to Play; time left over
 * after the end is returned, so a sequence can give it to its next item. Playing to the end and
 * Kill(true) both go through Finish, while a plain Kill runs no OnComplete handler and closes the
 * Completed stream without a value. Code called along the way can kill the tween, which is why
 * _active is tested again before finishing.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Errors.h"
#include "engine/core/Scheduler.h"
#include "engine/tween/TweenCore.h"

namespace td {

namespace detail {

Micros TweenCore::Step(Micros delta) {
    if (!_active) return delta;
    auto keep = shared_from_this();  // a handler may drop the last handle
    if (LinkExpired()) {
        Kill(false);
        return delta;
    }
    if (_delayLeft > 0) {
        if (delta < _delayLeft) {
            _delayLeft -= delta;
            return 0;
        }
        // Time beyond the delay is played in the same step: with 300 left, a delta of 500 starts
        // the tween and plays 200.
        delta -= _delayLeft;
        _delayLeft = 0;
    }
    if (!_started) {
        _started = true;
        Begin();
        if (!_active) return delta;
    }
    return Play(delta);
}

void TweenCore::Kill(bool complete) {
    if (!_active) return;
    auto keep = shared_from_this();
    // Once the linked object is gone, Kill(true) ends the tween like Kill(false), with no final
    // value and no handlers.
    if (!complete || LinkExpired()) {
        _active = false;
        KillChildren();
        if (_completedSubject) _completedSubject->OnCompleted();
        return;
    }
    // A tween still waiting for its delay must run Begin too, since its final value may depend on
    // the start values read there.
    if (!_started) {
        _started = true;
        _delayLeft = 0;
        Begin();
        if (!_active) return;
    }
    JumpToEnd();
    if (_active) Finish();
}

void TweenCore::Finish() {
    // Both flags change before the handlers run, so a handler sees a completed tween and a Kill
    // from inside it does nothing.
    _active = false;
    _completed = true;
    auto handlers = _onComplete;  // a copy: handlers may add handlers or kill, and a replay needs them again
    for (auto& handler : handlers) handler();
    if (_completedSubject) {
        _completedSubject->OnNext(Unit{});
        _completedSubject->OnCompleted();
    }
}

void TweenCore::AddOnComplete(std::function<void()> handler) {
    if (handler) _onComplete.push_back(std::move(handler));
}

void TweenCore::SetDelay(Micros delay) {
    TD_ASSERT(delay >= 0, "a delay cannot be negative");
    TD_ASSERT(!_started, "set the delay right after making the tween, before it starts");
    // _delay keeps the full length for Rewind and FullLength; Step counts down _delayLeft.
    _delay = delay;
    _delayLeft = delay;
}

void TweenCore::SetLoops(int count, LoopType type) {
    TD_ASSERT(count == -1 || count >= 1, "loops count plays in all: 1 plays once, -1 forever");
    TD_ASSERT(!_started, "set the loops right after making the tween, before it starts");
    // TakeOwnership checks the same rule from its side, so it holds whether the loops or the
    // Append come first.
    TD_ASSERT(count != -1 || !_owned, "a tween that loops forever would never let its sequence go on");
    _loops = count;
    _loopType = type;
}

void TweenCore::SetLink(std::weak_ptr<void> link) {
    _link = std::move(link);
    _hasLink = true;
}

Observable<Unit> TweenCore::Completed() {
    // Tested before IsActive because a completed tween is inactive as well; the other way round, a
    // late subscriber would get an empty stream.
    if (_completed) return Observable<Unit>::Return(Unit{});
    if (!IsActive()) return Observable<Unit>::Empty();
    if (!_completedSubject) _completedSubject = std::make_shared<Subject<Unit>>();
    return _completedSubject->AsObservable();
}

void TweenCore::TakeOwnership() {
    TD_ASSERT(!_owned, "a tween can be in one sequence only");
    TD_ASSERT(_active && !_started, "append a tween to a sequence right after making it, before it starts");
    TD_ASSERT(_loops != -1, "a tween that loops forever would never let its sequence go on");
    _owned = true;
}

// Clearing _started makes the next steps wait out the delay and run Begin again, so start values
// are read afresh. Handlers, link, loops and ownership stay as they were.
void TweenCore::Rewind() {
    _active = true;
    _started = false;
    _completed = false;
    _played = 0;
    _delayLeft = _delay;
}

// --- timed tweens ---

Micros TimedCore::Play(Micros delta) {
    // One step may cross several plays, and only the position it stops at is rendered. With a
    // duration of 1000, two loops and 800 already played, a delta of 500 uses 200 to end the first
    // play and renders the second at 300.
    while (true) {
        const Micros room = _duration - _loopTime;
        if (delta < room) {
            _loopTime += delta;
            _played += delta;
            RenderNow();
            return 0;
        }
        delta -= room;
        _played += room;
        _loopTime = _duration;
        if (_loops >= 0 && _loopIndex + 1 >= _loops) {
            RenderNow();
            // Rendering may have killed the tween, and then it must not finish as well.
            if (_active) Finish();
            return delta;
        }
        ++_loopIndex;
        _loopTime = 0;
    }
}

void TimedCore::JumpToEnd() {
    // Forever-looping tweens end where the current play ends.
    const int last = _loops >= 0 ? _loops - 1 : _loopIndex;
    // Adds the rest of this play and every whole play after it: 400 into the first of three plays
    // of 1000 adds 600 + 2000, making 3000.
    _played += (_duration - _loopTime) + static_cast<Micros>(last - _loopIndex) * _duration;
    _loopIndex = last;
    _loopTime = _duration;
    RenderNow();
}

void TimedCore::RenderNow() {
    // A zero duration counts as fully played, which avoids dividing by zero.
    float t = _duration > 0 ? static_cast<float>(static_cast<double>(_loopTime) / static_cast<double>(_duration)) : 1;
    // Odd plays run backwards, 0.3 becoming 0.7, so a yoyo of two loops ends on its start value.
    if (_loopType == LoopType::Yoyo && _loopIndex % 2 == 1) t = 1 - t;
    Render(t);
}

void TimedCore::Rewind() {
    TweenCore::Rewind();
    _loopTime = 0;
    _loopIndex = 0;
}

// --- sequences ---

void SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) {
    TD_ASSERT(tween != nullptr, "append a tween made by the Tweener, not an empty handle");
    TD_ASSERT(tween.get() != this, "a sequence cannot hold itself");
    TD_ASSERT(_active, "append to a sequence before it ends");
    tween->TakeOwnership();
    _items.push_back(Item{tween, 0, {}});
}

void SequenceCore::AppendInterval(Micros length) {
    TD_ASSERT(length >= 0, "an interval cannot be negative");
    TD_ASSERT(_active, "append to a sequence before it ends");
    _items.push_back(Item{nullptr, length, {}});
}

void SequenceCore::AppendCallback(std::function<void()> callback) {
    TD_ASSERT(static_cast<bool>(callback), "AppendCallback needs a callback");
    TD_ASSERT(_active, "append to a sequence before it ends");
    _items.push_back(Item{nullptr, 0, std::move(callback)});
}

void SequenceCore::SetEase(Ease) {
    TD_ASSERT(false, "a sequence has no ease of its own: ease the tweens inside it");
}

void SequenceCore::SetLoops(int count, LoopType type) {
    TD_ASSERT(type == LoopType::Restart, "a sequence loops with LoopType::Restart only");
    TweenCore::SetLoops(count, type);
}

Micros SequenceCore::Duration() const {
    Micros length = 0;
    // A tween counts with its delay and loops: 0.5 s of delay and two plays of 1 s add 2.5 s. A
    // callback's interval is 0 and adds nothing.
    for (auto& item : _items) length += item.tween ? item.tween->FullLength() : item.interval;
    return length;
}

Micros SequenceCore::Play(Micros delta) {
    while (_active) {
        if (_cursor >= _items.size()) {
            if (_loops >= 0 && _loopIndex + 1 >= _loops) {
                Finish();
                return delta;
            }
            TD_ASSERT(Duration() > 0, "a sequence that loops forever needs a tween or an interval in it");
            ++_loopIndex;
            RewindItems();
            continue;
        }
        // Copies: a callback may append and so move the items.
        const size_t index = _cursor;
        if (auto callback = _items[index].callback) {
            // Moves on before the call, so that a Kill(true) made inside the callback carries on
            // with the next item instead of running this one again.
            ++_cursor;
            callback();
            continue;
        }
        if (auto child = _items[index].tween) {
            // The child returns what it did not need, and the next item gets it in the same step:
            // a child with 300 to go, stepped by 400, leaves 100 for the interval after it.
            const Micros left = child->Step(delta);
            if (child->IsActive()) {
                _played += delta;
                return 0;
            }
            _played += delta - left;
            delta = left;
            ++_cursor;
            continue;
        }
        const Micros room = _items[index].interval - _itemTime;
        if (delta < room) {
            _itemTime += delta;
            _played += delta;
            return 0;
        }
        delta -= room;
        _played += room;
        _itemTime = 0;
        ++_cursor;
    }
    return delta;
}

void SequenceCore::JumpToEnd() {
    while (_active && _cursor < _items.size()) {
        // The cursor moves first for the same reason as in Play: a nested Kill(true) then
        // completes the remaining items, and this loop stops when _active is cleared.
        const size_t index = _cursor++;
        _itemTime = 0;
        if (auto callback = _items[index].callback) callback();
        else if (auto child = _items[index].tween) child->Kill(true);
    }
}

void SequenceCore::KillChildren() {
    // Items before the cursor have already ended; the one at the cursor may be half played.
    for (size_t i = _cursor; i < _items.size(); ++i)
        if (_items[i].tween) _items[i].tween->Kill(false);
}

void SequenceCore::RewindItems() {
    _cursor = 0;
    _itemTime = 0;
    // Rewind is virtual, so a nested sequence rewinds its own items in turn.
    for (auto& item : _items)
        if (item.tween) item.tween->Rewind();
}

void SequenceCore::Rewind() {
    TweenCore::Rewind();
    _loopIndex = 0;
    RewindItems();
}

}  // namespace detail

// --- handles ---

namespace {
detail::Micros ToMicros(float seconds) { return FrameScheduler::ToMicros(static_cast<double>(seconds)); }
// Divides as double because a float holds whole numbers exactly only up to 16,777,216, which is
// under 17 seconds in microseconds.
float ToSeconds(detail::Micros micros) { return static_cast<float>(static_cast<double>(micros) / 1e6); }
}  // namespace

// The setters need a real tween and come through here; Kill, the queries and Completed accept an
// empty handle and skip it.
detail::TweenCore& Tween::Checked() const {
    TD_ASSERT(_core != nullptr, "this Tween handle is empty: keep the one the Tweener returned");
    return *_core;
}

void Tween::Kill(bool complete) {
    if (auto core = _core) core->Kill(complete);  // a copy: a handler may reassign this handle
}

bool Tween::IsActive() const { return _core && _core->IsActive(); }
bool Tween::IsComplete() const { return _core && _core->IsComplete(); }

Tween& Tween::OnComplete(std::function<void()> handler) {
    Checked().AddOnComplete(std::move(handler));
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    Checked().SetEase(ease);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    Checked().SetDelay(ToMicros(seconds));
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    Checked().SetLoops(count, type);
    return *this;
}

Tween& Tween::SetLink(std::weak_ptr<void> link) {
    Checked().SetLink(std::move(link));
    return *this;
}

float Tween::Elapsed() const { return _core ? ToSeconds(_core->Played()) : 0; }
float Tween::Duration() const { return _core ? ToSeconds(_core->Duration()) : 0; }

Observable<Unit> Tween::Completed() const {
    if (!_core) return Observable<Unit>::Empty();
    return _core->Completed();
}

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(std::move(core)) {}

// The cast relies on the constructor, which takes nothing but a SequenceCore.
detail::SequenceCore& Sequence::Sequenced() const { return static_cast<detail::SequenceCore&>(Checked()); }

Sequence& Sequence::Append(const Tween& tween) {
    Sequenced().Append(tween.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Sequenced().AppendInterval(ToMicros(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    Sequenced().AppendCallback(std::move(callback));
    return *this;
}

}  // namespace td
