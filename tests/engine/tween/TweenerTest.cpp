/*
 * Drives tweens with a virtual clock and checks the values they write, when they complete and what
 * killing them does. The clock moves only through Tick, which is one frame of the given length, or
 * Advance, which covers a span in steps of a given size, so results do not depend on real time.
 * Tweens are made through the tweener, write to local variables as the clock moves, and report
 * their end through callbacks, handles and completion streams. Times are mostly picked just before
 * and just after a boundary to pin down the frame in which something happens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/tween/Tweener.h"

namespace td {
namespace {

// The clock is declared first because the tweener is built on a reference to it, and members are
// destroyed in reverse order.
class TweenerTest : public ::testing::Test {
protected:
    FrameScheduler clock;
    Tweener tweener{clock};
};

constexpr double Frame = 1.0 / 60.0;

TEST_F(TweenerTest, AlphaFadeIsHalfwayAtHalfTimeAndExactlyZeroOnTheFrameItEnds) {
    float alpha = 1;
    int completions = 0;
    Tween fade = tweener.To(&alpha, 0.0f, 1.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });

    clock.Advance(0.75, Frame);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_FLOAT_EQ(fade.Elapsed(), 0.75f);

    // 0.75 + 0.74 = 1.49 s, just short of the 1.5 s duration, so the tween must still be running
    // with a little alpha left.
    clock.Advance(0.74, Frame);
    EXPECT_GT(alpha, 0.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(fade.IsActive());

    clock.Advance(0.01, Frame);  // the clock reaches exactly 1.5 s
    // Compared exactly, not with a float tolerance: the last step has to write the end value
    // itself, not an interpolation that lands near it.
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(fade.IsComplete());

    clock.Advance(1.0, Frame);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweener.ActiveCount(), 0u);
}

// The first 1 s tick covers 1 / 1.5 of the way, so x is 30 * 2/3 = 20. The second brings the clock
// to 2 s, half a second past the end, and without a clamp x would be 40.
TEST_F(TweenerTest, AnOvershootingFrameClampsToTheEndValueAndCompletesOnce) {
    Vec2 position{0, 0};
    int completions = 0;
    tweener.To(&position, Vec2{30, -3}, 1.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });

    clock.Tick(1.0);
    EXPECT_FLOAT_EQ(position.x, 20.0f);
    clock.Tick(1.0);
    EXPECT_EQ(position, (Vec2{30, -3}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenerTest, TheDefaultEaseIsOutQuad) {
    float value = 0;
    tweener.FromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    clock.Advance(0.5, Frame);
    // OutQuad at half time is 1 - (1 - 0.5)^2 = 0.75, while a linear ease would give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenerTest, ColorsFadeChannelByChannel) {
    Color color{1, 0, 0, 1};
    tweener.To(&color, Color{0, 0, 1, 0}, 1.0f).SetEase(Ease::Linear);
    // A quarter of the way, red and alpha have gone from 1 down to 0.75 and blue from 0 up to
    // 0.25.
    clock.Advance(0.25, Frame);
    EXPECT_FLOAT_EQ(color.r, 0.75f);
    EXPECT_FLOAT_EQ(color.b, 0.25f);
    EXPECT_FLOAT_EQ(color.a, 0.75f);
    clock.Advance(0.75, Frame);
    EXPECT_EQ(color, (Color{0, 0, 1, 0}));
}

TEST_F(TweenerTest, ToReadsItsStartWhenTheDelayEndsNotWhenItIsMade) {
    float x = 0;
    int writes = 0;
    // This form takes a getter and a setter instead of a pointer, which lets the test count the
    // writes and so prove that none happen during the delay.
    tweener.To([&] { return x; }, [&](float v) { x = v, ++writes; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);

    clock.Advance(0.25, Frame);
    EXPECT_EQ(writes, 0) << "a delayed tween must leave its target alone";
    x = 5;  // something else moved the target meanwhile
    // The first 0.25 s uses up the delay and the next 0.5 s is half of the play. Starting from 5,
    // halfway to 10 is 7.5; a start read when the tween was made would give 5.
    clock.Advance(0.25 + 0.5, Frame);
    EXPECT_FLOAT_EQ(x, 7.5f);
    clock.Advance(0.5, Frame);
    EXPECT_EQ(x, 10.0f);
}

TEST_F(TweenerTest, DelayRunsItsCallbackOnceWhenTheTimeIsUp) {
    int calls = 0;
    Tween later = tweener.Delay(0.5f, [&] { ++calls; });
    clock.Advance(0.49, Frame);
    EXPECT_EQ(calls, 0);
    clock.Advance(0.01, Frame);
    EXPECT_EQ(calls, 1);
    clock.Advance(2.0, Frame);
    EXPECT_EQ(calls, 1);

    int cancelled = 0;
    // Killed through the temporary handle before the clock moves, so the callback must not run
    // even after its time has passed.
    tweener.Delay(0.5f, [&] { ++cancelled; }).Kill();
    clock.Advance(1.0, Frame);
    EXPECT_EQ(cancelled, 0);
}

// One row of the loop test. The times are absolute clock times, and each play lasts 1 s, so a time
// of 1.25 is a quarter into the second play.
struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    std::vector<std::pair<double, float>> samples;  // clock time, value
    double end;
    float endValue;
};

TEST_F(TweenerTest, LoopsRestartOrGoBackAndForthAndCompleteAfterTheLastPlay) {
    const LoopCase cases[] = {
        {"restart x3", LoopType::Restart, 3, {{0.25, 0.25f}, {1.25, 0.25f}, {2.75, 0.75f}}, 3.0, 1.0f},
        {"yoyo x3", LoopType::Yoyo, 3, {{0.25, 0.25f}, {1.25, 0.75f}, {2.25, 0.25f}}, 3.0, 1.0f},
        {"yoyo x2 ends at the start", LoopType::Yoyo, 2, {{0.75, 0.75f}, {1.75, 0.25f}}, 2.0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's members, so that each row starts at time 0 with no tweens left
        // from the row before.
        FrameScheduler clock;
        Tweener tweener(clock);
        float value = -1;
        int completions = 0;
        tweener.FromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        for (auto [time, expected] : c.samples) {
            // Advance takes a span, so the present time is subtracted from the absolute sample
            // time. For "yoyo x3" at 1.25 s the second play runs backward and is a quarter done,
            // which gives 1 - 0.25 = 0.75.
            clock.Advance(time - clock.Now(), Frame);
            EXPECT_NEAR(value, expected, 1e-5f) << "at " << time << " s";
        }
        // Stops 0.01 s before the last play ends, to show that completion comes neither early nor
        // once per loop.
        clock.Advance(c.end - 0.01 - clock.Now(), Frame);
        EXPECT_EQ(completions, 0);
        clock.Advance(0.01, Frame);
        EXPECT_EQ(value, c.endValue);
        EXPECT_EQ(completions, 1);
    }
}

// A play lasts 0.5 s, so 100.25 s is 200.5 plays. An even number of plays has finished, so the
// current one heads for 1, and that is where Kill(true) must land. Completion, which infinite
// loops never reach by themselves, is reported by that kill.
TEST_F(TweenerTest, InfiniteLoopsRunUntilKilled) {
    float value = 0;
    int completions = 0;
    Tween bob = tweener.FromTo(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                    .SetLoops(-1, LoopType::Yoyo)
                    .OnComplete([&] { ++completions; });
    clock.Advance(100.25, Frame);  // 200 plays and half of the next, a forward one
    EXPECT_TRUE(bob.IsActive());
    EXPECT_EQ(completions, 0);
    bob.Kill(true);  // ends where the current play ends
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, 1);
}

struct KillCase {
    const char* name;
    bool complete;
    float valueAfterKill;
    int completions;
};

// At 0.25 s of a linear 1 s tween to 10, the value is 2.5. Kill(false) leaves it there without a
// completion, and Kill(true) writes 10 and completes once.
TEST_F(TweenerTest, KillEitherLeavesTheTargetOrJumpsToTheEndAndCompletes) {
    const KillCase cases[] = {
        {"Kill(false)", false, 2.5f, 0},
        {"Kill(true)", true, 10.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameScheduler clock;
        Tweener tweener(clock);
        float x = 0;
        int completions = 0;
        Tween tween = tweener.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        clock.Advance(0.25, Frame);
        tween.Kill(c.complete);
        EXPECT_FLOAT_EQ(x, c.valueAfterKill);
        EXPECT_FALSE(tween.IsActive());
        // Uses true on purpose: if a dead tween still listened, the Kill(false) row would jump
        // from 2.5 to 10 and report a completion.
        tween.Kill(true);  // a second kill does nothing
        clock.Advance(1.0, Frame);
        EXPECT_FLOAT_EQ(x, c.valueAfterKill);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(tweener.ActiveCount(), 0u);
    }
}

// At 0.5 s the tween is still inside its 1 s delay and has not yet read where it starts, so the
// kill has to do that read before it can finish the tween.
TEST_F(TweenerTest, KillTrueDuringTheDelayStillReadsTheStartAndLandsOnTheEnd) {
    Vec3 scale{1, 1, 1};
    int completions = 0;
    Tween grow = tweener.To(&scale, Vec3{2, 2, 2}, 1.0f).SetDelay(1.0f).OnComplete([&] { ++completions; });
    clock.Advance(0.5, Frame);
    grow.Kill(true);
    EXPECT_EQ(scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(completions, 1);
}

// Handlers here kill their own tween, a tween made earlier and a tween made later, all while the
// tweener is in the middle of a frame. Neither the frame's pass nor the running handler may depend
// on a tween or handle that a callback has just ended.
TEST_F(TweenerTest, KillingTweensFromInsideCallbacksIsSafe) {
    float a = 0, b = 0, c = 0;
    int aCompletions = 0, bCompletions = 0;
    Tween tweenB = tweener.To(&b, 1.0f, 2.0f).OnComplete([&] { ++bCompletions; });
    // Declared apart from its assignment because the handler captures the handle by reference and
    // uses it when the tween ends.
    Tween tweenA;
    tweenA = tweener.To(&a, 1.0f, 0.5f).OnComplete([&] {
        ++aCompletions;
        tweenA.Kill(true);  // itself, already ending: must not complete twice
        tweenB.Kill();
        tweenA = Tween();  // drops the handle running this very handler
    });
    // The killer is stepped before its victim, so the victim is killed earlier in the same frame's pass.
    Tween tweenC;
    // The lambda captures tweenC by reference while that handle is still empty. The next line
    // fills it before the clock moves.
    Tween killer = tweener.FromTo(0.0f, 1.0f, 1.0f, [&](float) { tweenC.Kill(); });
    tweenC = tweener.To(&c, 1.0f, 1.0f);

    clock.Advance(0.5, Frame);
    // Read back rather than computed, so the check is only that b stays put. The next 2 s carry
    // the clock to 2.5 s, past the point where tweenB would have ended.
    const float bWhenKilled = b;
    clock.Advance(2.0, Frame);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(aCompletions, 1);
    EXPECT_EQ(bCompletions, 0);
    EXPECT_EQ(b, bWhenKilled);
    EXPECT_FALSE(tweenB.IsActive());
    EXPECT_EQ(c, 0.0f) << "killed before its first step";
    EXPECT_TRUE(killer.IsComplete()) << "the killer itself ran to its end";
}

TEST_F(TweenerTest, ATweenMadeInOnCompleteStartsWithTheNextFrameStep) {
    float second = -1;
    Tween next;
    tweener.FromTo(0.0f, 1.0f, 1.0f, [](float) {}).OnComplete([&] {
        next = tweener.FromTo(0.0f, 1.0f, 0.5f, [&](float v) { second = v; }).SetEase(Ease::Linear);
    });

    for (int i = 0; i < 4; ++i) clock.Tick(0.3);  // the first ends at 1.2 s, 0.2 s into the frame
    ASSERT_TRUE(next.IsActive());
    EXPECT_EQ(second, -1.0f) << "not moved in the frame it was made in";
    // One 0.3 s tick of a 0.5 s linear tween gives 0.6. If the 0.2 s left over from the frame it
    // was made in were added, the tween would already be at 1.
    clock.Tick(0.3);
    EXPECT_FLOAT_EQ(second, 0.6f) << "got exactly one frame's step, not the previous frame's remainder too";
    clock.Tick(0.1);
    EXPECT_TRUE(next.IsActive());
    clock.Tick(0.1);  // 1.2 + 0.5
    EXPECT_EQ(second, 1.0f);
    EXPECT_FALSE(next.IsActive());
}

TEST_F(TweenerTest, ATweenMadeByATimerCountsFromTheTimersTime) {
    float value = -1;
    auto timer = clock.Schedule(0.25, [&] {
        tweener.FromTo(0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear);
    });
    clock.Tick(0.5);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenerTest, ALinkedTweenStopsQuietlyWhenItsOwnerIsGone) {
    auto node = std::make_shared<Vec2>(0.0f, 0.0f);
    int writes = 0, completions = 0;
    // The lambdas hold only weak pointers, so node stays the sole owner and resetting it really
    // destroys the object.
    std::weak_ptr<Vec2> weakNode = node;
    Tween move = tweener
                     .To([weakNode] { return *weakNode.lock(); },
                         [weakNode, &writes](Vec2 v) {
                             ++writes;
                             *weakNode.lock() = v;  // would crash once the node is gone
                         },
                         Vec2{10, 10}, 1.0f)
                     .SetLink(node)
                     .OnComplete([&] { ++completions; });
    clock.Advance(0.25, Frame);
    EXPECT_GT(writes, 0);

    node.reset();
    // The handle reports the end at once, without waiting for another frame.
    EXPECT_FALSE(move.IsActive());
    const int writesBefore = writes;
    clock.Advance(1.0, Frame);
    // Kill(true) would normally write the end value, but here the setter would dereference a null
    // pointer, so a linked tween whose owner is gone must ignore it.
    move.Kill(true);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweener.ActiveCount(), 0u);
}

TEST_F(TweenerTest, TheCompletionStreamYieldsOnceOnCompletionAndNothingOnKill) {
    int yields = 0, ends = 0;
    Tween done = tweener.FromTo(0.0f, 1.0f, 0.5f, [](float) {});
    auto s1 = done.Completed().Subscribe([&] { ++yields; }, nullptr, [&] { ++ends; });
    Tween killed = tweener.FromTo(0.0f, 1.0f, 0.5f, [](float) {});
    // Adds 100 rather than 1 so that a stray yield from the killed tween cannot pass for the
    // expected one. Both streams still have to end, which makes ends 2.
    auto s2 = killed.Completed().Subscribe([&] { yields += 100; }, nullptr, [&] { ++ends; });
    killed.Kill();
    clock.Advance(1.0, Frame);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(ends, 2);

    int late = 0;
    auto s3 = done.Completed().Subscribe([&] { ++late; });  // asked after the end: still told it completed
    EXPECT_EQ(late, 1);
}

TEST_F(TweenerTest, KillAllStopsEveryTweenAndCountsNone) {
    float a = 0, b = 0;
    int completions = 0;
    tweener.To(&a, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    tweener.To(&b, 1.0f, 2.0f).OnComplete([&] { ++completions; });
    // Append moves the new tween into the sequence, so the total is two plain tweens plus one
    // sequence, not four.
    tweener.MakeSequence().Append(tweener.To(&b, 5.0f, 1.0f));
    EXPECT_EQ(tweener.ActiveCount(), 3u) << "a sequence counts once";

    tweener.KillAll(true);
    EXPECT_EQ(a, 1.0f);
    // Both the second tween and the sequence write to b. The result of 5 rather than 1 shows that
    // the sequence, made last, is also finished last.
    EXPECT_EQ(b, 5.0f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweener.ActiveCount(), 0u);
}

}  // namespace
}  // namespace td
