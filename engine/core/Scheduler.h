#pragma once
// The frame scheduler: one virtual clock for the whole game. The platform calls Tick once per
// frame; tests call it with any step. Timers fire at their exact due time, even inside a long
// step, so a test of "5 s later" steps 5 s and sees it, with no sleeping and no wall clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Observable.h"

namespace td {

class FrameScheduler {
public:
    using Micros = std::int64_t;

    FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    static Micros ToMicros(double seconds);

    double Now() const;  // seconds since the scheduler was made (the game's running time)
    Micros NowMicros() const;
    std::uint64_t FrameCount() const;

    // One-shot timer; cancelled by ending the subscription.
    Subscription Schedule(double delaySeconds, std::function<void()> action);
    // Every period seconds, the first after one period.
    Subscription SchedulePeriodic(double periodSeconds, std::function<void()> action);
    // Every frame, after the timers, with the frame's step in seconds.
    Subscription OnFrame(std::function<void(double)> action);
    // At the start of the next frame (work that must not run inside the current call).
    Subscription Post(std::function<void()> action);

    // One frame: posted work, then timers due up to now + dt at their due times, then frame callbacks.
    void Tick(double dtSeconds);
    // Steps frames of frameSeconds until `seconds` have passed (the last step may be shorter).
    void Advance(double seconds, double frameSeconds = 1.0 / 60.0);
    bool HasPendingTimers() const;
    // Seconds until the next live timer is due (0 if overdue); nullopt with none queued.
    std::optional<double> NextTimerIn();
    // Work posted for the next frame that has not run yet.
    bool HasPostedWork() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

// Streams on the scheduler's clock.
Observable<Unit> Timer(FrameScheduler& scheduler, double seconds);
Observable<std::int64_t> Interval(FrameScheduler& scheduler, double periodSeconds);
Observable<double> EveryUpdate(FrameScheduler& scheduler);

// Consecutive, non-overlapping windows of `seconds` from subscription, empty ones included.
template <class T>
Observable<std::vector<T>> Buffer(const Observable<T>& source, FrameScheduler& scheduler, double seconds) {
    FrameScheduler* clock = &scheduler;
    return Observable<std::vector<T>>([source, clock, seconds](const SinkPtr<std::vector<T>>& out) {
        struct State {
            std::vector<T> window;
            Subscriptions subscriptions;
        };
        auto state = std::make_shared<State>();
        out->SetUpstream(Subscription([state] { state->subscriptions.Clear(); }));
        state->subscriptions += clock->SchedulePeriodic(seconds, [out, state] {
            auto closed = std::move(state->window);
            state->window.clear();
            out->Next(closed);
        });
        state->subscriptions += source.Subscribe([state](const T& v) { state->window.push_back(v); },
                                                 [out](std::exception_ptr e) { out->Error(e); },
                                                 [out, state] {
                                                     auto rest = std::move(state->window);
                                                     state->window.clear();
                                                     if (!rest.empty()) out->Next(rest);
                                                     out->Completed();
                                                 });
    });
}

// The last value after `seconds` without a further value.
template <class T>
Observable<T> Throttle(const Observable<T>& source, FrameScheduler& scheduler, double seconds) {
    FrameScheduler* clock = &scheduler;
    return Observable<T>([source, clock, seconds](const SinkPtr<T>& out) {
        struct State {
            Subscription pending;
            Subscription upstream;
        };
        auto state = std::make_shared<State>();
        out->SetUpstream(Subscription([state] {
            state->pending.Dispose();
            state->upstream.Dispose();
        }));
        state->upstream = source.Subscribe(
            [out, state, clock, seconds](const T& v) {
                state->pending = clock->Schedule(seconds, [out, v] { out->Next(v); });
            },
            [out](std::exception_ptr e) { out->Error(e); }, [out] { out->Completed(); });
    });
}

// Each value, `seconds` later.
template <class T>
Observable<T> Delay(const Observable<T>& source, FrameScheduler& scheduler, double seconds) {
    FrameScheduler* clock = &scheduler;
    return Observable<T>([source, clock, seconds](const SinkPtr<T>& out) {
        auto timers = std::make_shared<Subscriptions>();
        out->SetUpstream(Subscription([timers] { timers->Clear(); }));
        *timers += source.Subscribe([out, timers, clock, seconds](const T& v) {
            *timers += clock->Schedule(seconds, [out, v] { out->Next(v); });
        }, [out](std::exception_ptr e) { out->Error(e); },
           [out, timers, clock, seconds] { *timers += clock->Schedule(seconds, [out] { out->Completed(); }); });
    });
}

}  // namespace td
