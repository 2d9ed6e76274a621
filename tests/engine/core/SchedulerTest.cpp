/*
 * Drives a FrameScheduler by hand, so its time moves only when a test calls Tick or Advance. Tick
 * takes one step of the given length, while Advance covers a span in smaller frames. Timers,
 * posted work and the streams built on the clock run inside those calls. The handles returned stay
 * in locals, because disposing one cancels its work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"

namespace td {
namespace {

TEST(SchedulerTest, TimersFireAtTheirDueTimeInsideALongStep) {
    FrameScheduler clock;
    std::vector<std::string> seen;
    auto a = clock.Schedule(5.0, [&] { seen.push_back("5s at " + std::to_string(clock.Now())); });
    auto b = clock.Schedule(6.0, [&] { seen.push_back("6s at " + std::to_string(clock.Now())); });
    clock.Tick(4.999);
    EXPECT_TRUE(seen.empty());
    // This single step runs from 4.999 to 14.999 and crosses both due times. Each callback must
    // read its own due time from Now, not the end of the step.
    clock.Tick(10.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"5s at 5.000000", "6s at 6.000000"}));
    EXPECT_DOUBLE_EQ(clock.Now(), 14.999);
}

TEST(SchedulerTest, ATimerStartedInACallbackCountsFromTheCallback) {
    FrameScheduler clock;
    double innerAt = -1;
    Subscription inner;
    auto outer = clock.Schedule(1.0, [&] { inner = clock.Schedule(0.2, [&] { innerAt = clock.Now(); }); });
    // The outer timer fires at 1.0 and the inner one is due at 1.2, still inside this step.
    // Counting from the end of the step would give 3.2.
    clock.Tick(3.0);
    EXPECT_DOUBLE_EQ(innerAt, 1.2);
}

TEST(SchedulerTest, EndingTheSubscriptionCancelsTheTimer) {
    FrameScheduler clock;
    int fired = 0;
    auto timer = clock.Schedule(1.0, [&] { ++fired; });
    timer.Dispose();
    clock.Advance(2.0);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(clock.HasPendingTimers());
}

TEST(SchedulerTest, TheNextTimerLooksPastCancelledOnesAndPostedWorkIsSeenUntilItRuns) {
    FrameScheduler clock;
    EXPECT_FALSE(clock.NextTimerIn());
    auto soon = clock.Schedule(0.5, [] {});
    auto later = clock.SchedulePeriodic(2.0, [] {});
    clock.Tick(0.1);
    ASSERT_TRUE(clock.NextTimerIn());
    EXPECT_DOUBLE_EQ(*clock.NextTimerIn(), 0.4);
    soon.Dispose();  // a cancelled timer must not wake a still screen
    EXPECT_DOUBLE_EQ(*clock.NextTimerIn(), 1.9);
    // Time is now 2.1. The periodic timer fired at 2.0 and is due again at 4.0, hence 1.9 below.
    clock.Tick(2.0);
    EXPECT_DOUBLE_EQ(*clock.NextTimerIn(), 1.9);  // a periodic timer is always next again

    EXPECT_FALSE(clock.HasPostedWork());
    auto posted = clock.Post([] {});
    EXPECT_TRUE(clock.HasPostedWork());
    posted.Dispose();
    EXPECT_FALSE(clock.HasPostedWork());
    auto kept = clock.Post([] {});
    // A step of zero length still counts as a frame and runs posted work.
    clock.Tick(0);
    EXPECT_FALSE(clock.HasPostedWork());
}

TEST(SchedulerTest, EqualDueTimesFireInOrderOfScheduling) {
    FrameScheduler clock;
    std::string order;
    auto b = clock.Schedule(0.4 + 0.4 + 0.4, [&] { order += "b"; });  // sums of tenths land on the same microsecond
    auto a = clock.Schedule(1.2, [&] { order += "a"; });
    clock.Advance(2.0);
    EXPECT_EQ(order, "ba");
}

TEST(SchedulerTest, IntervalTicksEveryPeriodUntilDisposed) {
    FrameScheduler clock;
    std::vector<std::int64_t> seen;
    auto s = Interval(clock, 0.5).Subscribe([&](std::int64_t n) { seen.push_back(n); });
    // Ticks fall at 0.5, 1.0 and 1.5, numbered from 0.
    clock.Advance(1.6);
    s.Dispose();
    clock.Advance(5.0);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(SchedulerTest, PostedWorkRunsOnTheNextFrameNotInside) {
    FrameScheduler clock;
    int runs = 0;
    auto p = clock.Post([&] {
        ++runs;
        auto again = clock.Post([&] { ++runs; });
        // The inner handle goes out of scope when this callback returns, so it is detached to let
        // the posted work outlive it.
        again.Detach();
    });
    EXPECT_EQ(runs, 0);
    clock.Tick(0.016);
    EXPECT_EQ(runs, 1);
    clock.Tick(0.016);
    EXPECT_EQ(runs, 2);
}

TEST(SchedulerTest, EveryUpdateGetsEachFrameStep) {
    FrameScheduler clock;
    double total = 0;
    int frames = 0;
    auto s = EveryUpdate(clock).Subscribe([&](double dt) {
        total += dt;
        ++frames;
    });
    // The second argument is the frame length, so one second makes four frames.
    clock.Advance(1.0, 0.25);
    EXPECT_EQ(frames, 4);
    EXPECT_DOUBLE_EQ(total, 1.0);
}

// Taps at given times, gathered in 1.5 s windows from subscription.
std::vector<size_t> WindowSizes(const std::vector<double>& tapTimes, double until) {
    FrameScheduler clock;
    Subject<Unit> taps;
    std::vector<size_t> sizes;
    auto s = Buffer(taps.AsObservable(), clock, 1.5).Subscribe([&](const std::vector<Unit>& w) {
        sizes.push_back(w.size());
    });
    // The handles are held until the function returns, so the taps stay scheduled while time
    // advances.
    std::vector<Subscription> timers;
    for (double t : tapTimes) timers.push_back(clock.Schedule(t, [&] { taps.OnNext(Unit{}); }));
    clock.Advance(until, 0.01);
    return sizes;
}

TEST(SchedulerTest, BufferClosesConsecutiveWindowsEmptyOnesIncluded) {
    struct Case {
        const char* name;
        std::vector<double> taps;
        std::vector<size_t> windows;
    };
    const Case cases[] = {
        {"three in one window", {0.1, 0.5, 1.2}, {3, 0}},
        {"two then one across the edge", {1.0, 1.4, 1.6}, {2, 1}},
        {"quiet", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows close at 1.5 and 3.0. Taps at 1.0 and 1.4 fall in the first and 1.6 in the
        // second, which gives {2, 1}.
        EXPECT_EQ(WindowSizes(c.taps, 3.0), c.windows);
    }
}

TEST(SchedulerTest, ThrottleYieldsTheLastValueAfterAQuietPeriod) {
    FrameScheduler clock;
    Subject<int> triggers;
    std::vector<std::pair<int, double>> seen;
    auto s = Throttle(triggers.AsObservable(), clock, 1.0).Subscribe([&](int v) { seen.emplace_back(v, clock.Now()); });
    triggers.OnNext(1);
    clock.Advance(0.5);
    // The second value restarts the quiet period: it comes at 0.5, so it is delivered at 1.5 and
    // the 1 is dropped.
    triggers.OnNext(2);
    clock.Advance(3.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 2);
    EXPECT_NEAR(seen[0].second, 1.5, 1e-9);
}

TEST(SchedulerTest, TimerStreamYieldsOnceAndCompletes) {
    FrameScheduler clock;
    int values = 0;
    bool completed = false;
    auto s = Timer(clock, 2.0).Subscribe([&] { ++values; }, {}, [&] { completed = true; });
    clock.Advance(1.9);
    EXPECT_EQ(values, 0);
    // This carries the time from 1.9 to 2.1, past the due time of 2.0.
    clock.Advance(0.2);
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace td
