/*
 * Keeps a virtual clock in whole microseconds that moves only inside Tick. Schedule and
 * SchedulePeriodic fill a time-ordered queue, OnFrame and Post fill slot lists, and Tick runs
 * posted work, timers and frame slots in that order. The returned subscriptions hold weak
 * references and mark an entry or slot as ended; the queue or list drops it later. The streams at
 * the end keep a raw pointer, so the scheduler must still exist when they are subscribed to.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/core/Errors.h"

namespace td {

namespace {
struct Entry {
    FrameScheduler::Micros due;
    std::uint64_t sequence;
    FrameScheduler::Micros period;  // 0 for one-shot
    std::function<void()> action;
    bool cancelled = false;
};
using EntryPtr = std::shared_ptr<Entry>;
// priority_queue keeps the greatest element on top, so the comparison is reversed: earliest due
// first, then the lower sequence, which fires timers with equal times in the order they were
// queued.
struct Later {
    bool operator()(const EntryPtr& a, const EntryPtr& b) const {
        return a->due != b->due ? a->due > b->due : a->sequence > b->sequence;
    }
};
struct FrameSlot {
    std::function<void(double)> action;
    bool active = true;
};
}  // namespace

struct FrameScheduler::State {
    Micros now = 0;
    std::uint64_t frames = 0;
    std::uint64_t sequence = 0;
    std::priority_queue<EntryPtr, std::vector<EntryPtr>, Later> timers;
    std::vector<std::shared_ptr<FrameSlot>> frameSlots;
    std::vector<std::shared_ptr<FrameSlot>> posted;
    int framing = 0;
};

FrameScheduler::FrameScheduler() : _state(std::make_shared<State>()) {}

FrameScheduler::Micros FrameScheduler::ToMicros(double seconds) {
    return static_cast<Micros>(std::llround(seconds * 1e6));
}

double FrameScheduler::Now() const { return static_cast<double>(_state->now) / 1e6; }
FrameScheduler::Micros FrameScheduler::NowMicros() const { return _state->now; }
std::uint64_t FrameScheduler::FrameCount() const { return _state->frames; }

namespace {
Subscription CancelOnDispose(const EntryPtr& entry) {
    return Subscription([weak = std::weak_ptr<Entry>(entry)] {
        if (auto e = weak.lock()) {
            // A priority_queue can't remove from its middle, so the entry stays queued for Tick to
            // skip; dropping the action releases its captures now.
            e->cancelled = true;
            e->action = nullptr;
        }
    });
}
}  // namespace

Subscription FrameScheduler::Schedule(double delaySeconds, std::function<void()> action) {
    auto delay = std::max<Micros>(0, ToMicros(delaySeconds));
    auto entry = std::make_shared<Entry>(Entry{_state->now + delay, _state->sequence++, 0, std::move(action)});
    _state->timers.push(entry);
    return CancelOnDispose(entry);
}

Subscription FrameScheduler::SchedulePeriodic(double periodSeconds, std::function<void()> action) {
    auto period = ToMicros(periodSeconds);
    // A zero period would never move due past the target, and Tick's timer loop would not end.
    TD_ASSERT(period > 0, "SchedulePeriodic needs a period above zero; use OnFrame for every-frame work");
    auto entry = std::make_shared<Entry>(Entry{_state->now + period, _state->sequence++, period, std::move(action)});
    _state->timers.push(entry);
    return CancelOnDispose(entry);
}

namespace {
Subscription DeactivateOnDispose(const std::shared_ptr<FrameSlot>& slot) {
    return Subscription([weak = std::weak_ptr<FrameSlot>(slot)] {
        if (auto s = weak.lock()) {
            // Only the flag changes, since Tick runs slot actions in place: clearing the function
            // here would destroy it mid-call when a callback ends its own subscription.
            s->active = false;
        }
    });
}
}  // namespace

Subscription FrameScheduler::OnFrame(std::function<void(double)> action) {
    auto slot = std::make_shared<FrameSlot>(FrameSlot{std::move(action)});
    _state->frameSlots.push_back(slot);
    return DeactivateOnDispose(slot);
}

Subscription FrameScheduler::Post(std::function<void()> action) {
    auto slot = std::make_shared<FrameSlot>(FrameSlot{[a = std::move(action)](double) { a(); }});
    _state->posted.push_back(slot);
    return DeactivateOnDispose(slot);
}

void FrameScheduler::Tick(double dtSeconds) {
    auto state = _state;  // a callback may destroy the scheduler's owner
    const Micros target = state->now + std::max<Micros>(0, ToMicros(dtSeconds));

    // Taking the list first makes work posted by these actions wait for a later Tick.
    auto posted = std::move(state->posted);
    state->posted.clear();
    for (auto& slot : posted)
        if (slot->active) slot->action(dtSeconds);

    // The top is read afresh each round, so a timer queued by a callback and due by target still
    // fires in this Tick.
    while (!state->timers.empty() && state->timers.top()->due <= target) {
        auto entry = state->timers.top();
        state->timers.pop();
        if (entry->cancelled) continue;
        state->now = entry->due;
        if (entry->period > 0) {
            // Queued again before the action runs, so the action can cancel it. Adding to due, not
            // target, avoids drift: with a 1 s period, Tick(2.5) from 0 fires at 1 and 2 and
            // leaves due at 3.
            entry->due += entry->period;
            entry->sequence = state->sequence++;
            state->timers.push(entry);
            auto action = entry->action;  // the action may cancel its own entry
            action();
        } else {
            auto action = std::move(entry->action);
            entry->cancelled = true;
            action();
        }
    }
    state->now = target;

    ++state->frames;
    // Slots are swept only when the outermost walk ends: a Tick nested in a callback would
    // otherwise shift the indexes the outer loop still uses.
    struct Framing {
        State& state;
        explicit Framing(State& s) : state(s) { ++state.framing; }
        ~Framing() {
            if (--state.framing == 0)
                std::erase_if(state.frameSlots, [](const std::shared_ptr<FrameSlot>& s) { return !s->active; });
        }
    } framing(*state);
    // Fixed before the walk, so callbacks added during it are left out of this pass.
    const size_t count = state->frameSlots.size();
    for (size_t i = 0; i < count; ++i) {
        auto slot = state->frameSlots[i];
        if (slot->active) slot->action(dtSeconds);
    }
}

void FrameScheduler::Advance(double seconds, double frameSeconds) {
    TD_ASSERT(frameSeconds > 0, "Advance needs a frame step above zero");
    // Whole microseconds make the remainder reach zero exactly: 1 s at 1/60 is 59 steps of 16667
    // and a last one of 16647.
    Micros left = ToMicros(seconds);
    const Micros step = ToMicros(frameSeconds);
    while (left > 0) {
        Micros dt = std::min(step, left);
        Tick(static_cast<double>(dt) / 1e6);
        left -= dt;
    }
}

bool FrameScheduler::HasPendingTimers() const {
    // Cancelled entries stay queued until their time; look past them.
    auto copy = _state->timers;
    while (!copy.empty()) {
        if (!copy.top()->cancelled) return true;
        copy.pop();
    }
    return false;
}

std::optional<double> FrameScheduler::NextTimerIn() {
    auto& timers = _state->timers;
    while (!timers.empty() && timers.top()->cancelled) timers.pop();  // Tick would skip them anyway
    if (timers.empty()) return std::nullopt;
    return static_cast<double>(std::max<Micros>(0, timers.top()->due - _state->now)) / 1e6;
}

bool FrameScheduler::HasPostedWork() const {
    return std::any_of(_state->posted.begin(), _state->posted.end(), [](const auto& slot) { return slot->active; });
}

Observable<Unit> Timer(FrameScheduler& scheduler, double seconds) {
    FrameScheduler* clock = &scheduler;
    return Observable<Unit>([clock, seconds](const SinkPtr<Unit>& sink) {
        sink->SetUpstream(clock->Schedule(seconds, [sink] {
            sink->Next(Unit{});
            sink->Completed();
        }));
    });
}

Observable<std::int64_t> Interval(FrameScheduler& scheduler, double periodSeconds) {
    FrameScheduler* clock = &scheduler;
    return Observable<std::int64_t>([clock, periodSeconds](const SinkPtr<std::int64_t>& sink) {
        // Made per subscription, so each counts from 0. Shared, because Tick runs a copy of the
        // action and a count held by value would start over each time.
        auto count = std::make_shared<std::int64_t>(0);
        sink->SetUpstream(clock->SchedulePeriodic(periodSeconds, [sink, count] { sink->Next((*count)++); }));
    });
}

Observable<double> EveryUpdate(FrameScheduler& scheduler) {
    FrameScheduler* clock = &scheduler;
    return Observable<double>([clock](const SinkPtr<double>& sink) {
        sink->SetUpstream(clock->OnFrame([sink](double dt) { sink->Next(dt); }));
    });
}

}  // namespace td
