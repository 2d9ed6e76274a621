/*
 * Checks how a sequence chains tweens, pauses and callbacks into one timeline. The card turn
 * serves as the main example: its two halves and the swap between them write to a log with times,
 * which the tests compare after moving a manual clock. The other tests cover delays, loops,
 * killing and adding a tween too late. Tweens are handed to a sequence right after they are made,
 * before the clock moves, because a tween that has started is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/tween/Tweener.h"

namespace td {
namespace {

constexpr double Frame = 1.0 / 60.0;

// The card turn: squash to nothing, swap the picture, grow back.
struct CardTurn {
    // The callbacks capture this, so a card must stay at the address where it was made. Members
    // declared further down are already initialised when this body runs, so the callbacks may use
    // them.
    CardTurn() {
        turn.Append(tweener.FromTo(1.0f, 0.0f, 0.5f, [this](float v) { scaleX = v; })
                        .SetEase(Ease::Linear)
                        .OnComplete([this] { Note("first half"); }))
            .AppendCallback([this] {
                Note("swap");
                swappedAt = clock.Now();
                scaleAtSwap = scaleX;
            })
            .Append(tweener.FromTo(0.0f, 1.0f, 0.5f, [this](float v) { scaleX = v; })
                        .SetEase(Ease::Linear)
                        .OnComplete([this] { Note("second half"); }));
        turn.OnComplete([this] {
            Note("done");
            doneAt = clock.Now();
        });
    }
    void Note(const std::string& what) { log.push_back(what); }

    FrameScheduler clock;
    Tweener tweener{clock};
    // Needs tweener, which in turn needs clock, so these three have to stay in this order.
    Sequence turn = tweener.MakeSequence();
    float scaleX = 1;
    std::vector<std::string> log;
    // Negative values mark what has not happened yet, as neither a clock time nor a scale here
    // falls below zero.
    double swappedAt = -1, doneAt = -1;
    float scaleAtSwap = -1;
};

class CardTurnTest : public ::testing::Test {
protected:
    CardTurn card;
};

TEST_F(CardTurnTest, PlaysInOrderAndTakesExactlyTheSumOfItsParts) {
    EXPECT_FLOAT_EQ(card.turn.Duration(), 1.0f);
    // 30 frames of 1/60 s end right on the border between the halves. The swap has to run in that
    // same frame, with the scale exactly at 0, or the picture would change while it is visible.
    card.clock.Advance(0.5, Frame);
    EXPECT_DOUBLE_EQ(card.swappedAt, 0.5);
    EXPECT_EQ(card.scaleAtSwap, 0.0f);
    card.clock.Advance(0.25, Frame);
    EXPECT_FLOAT_EQ(card.scaleX, 0.5f);
    card.clock.Advance(0.25, Frame);
    EXPECT_EQ(card.scaleX, 1.0f);
    EXPECT_DOUBLE_EQ(card.doneAt, 1.0);
    EXPECT_EQ(card.log, (std::vector<std::string>{"first half", "swap", "second half", "done"}));
    EXPECT_FALSE(card.turn.IsActive());
}

TEST_F(CardTurnTest, ALongFrameCarriesItsRestIntoTheNextPart) {
    card.clock.Tick(0.3);
    // The clock is at 0.6 s. The first half took 0.5 s of it, so the remaining 0.1 s of the second
    // half's 0.5 s gives a scale of 0.2.
    card.clock.Tick(0.3);  // 0.1 s into the second half
    EXPECT_EQ(card.log, (std::vector<std::string>{"first half", "swap"}));
    EXPECT_FLOAT_EQ(card.scaleX, 0.2f);
    card.clock.Tick(0.3);
    EXPECT_TRUE(card.turn.IsActive());
    // The clock reads 1.2 s while the sequence is only 1.0 s long: callbacks see the time of the
    // frame, but Elapsed stops at the duration.
    card.clock.Tick(0.3);
    EXPECT_EQ(card.scaleX, 1.0f);
    EXPECT_DOUBLE_EQ(card.doneAt, 1.2) << "noticed in the frame that passed 1.0 s";
    EXPECT_FLOAT_EQ(card.turn.Elapsed(), 1.0f);
}

struct SequenceKillCase {
    const char* name;
    bool complete;
    float scaleAfter;
    std::vector<std::string> log;
};

// Both kills come at 0.25 s, halfway through the first half. Without completing, the scale stays
// at 0.5 and no callback runs, not even the final one. With completing, the remaining items and
// their callbacks run in order and the scale ends at 1.
TEST(CardTurnKillTest, KillStopsTheCurrentPartAndDropsTheRest) {
    const SequenceKillCase cases[] = {
        {"Kill(false)", false, 0.5f, {}},
        {"Kill(true)", true, 1.0f, {"first half", "swap", "second half", "done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardTurn fresh;  // each case its own card
        fresh.clock.Advance(0.25, Frame);
        fresh.turn.Kill(c.complete);
        EXPECT_FLOAT_EQ(fresh.scaleX, c.scaleAfter);
        // Goes well past the full length, so a part that survived the kill would show up in the
        // scale or the log.
        fresh.clock.Advance(2.0, Frame);
        EXPECT_FLOAT_EQ(fresh.scaleX, c.scaleAfter);
        EXPECT_EQ(fresh.log, c.log);
        EXPECT_EQ(fresh.tweener.ActiveCount(), 0u);
    }
}

class SequenceTest : public ::testing::Test {
protected:
    FrameScheduler clock;
    Tweener tweener{clock};
};

TEST_F(SequenceTest, IntervalsAndTheDelaysOfItsTweensAddToItsLength) {
    float x = 0;
    double doneAt = -1;
    Sequence sequence = tweener.MakeSequence();
    // 0.25 s of interval, 0.25 s of delay and 0.5 s of movement make 1.0 s. At 0.5 s the delay has
    // just ended, so x has not moved.
    sequence.AppendInterval(0.25f).Append(tweener.To(&x, 1.0f, 0.5f).SetDelay(0.25f));
    sequence.OnComplete([&] { doneAt = clock.Now(); });
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);

    clock.Advance(0.5, Frame);
    EXPECT_EQ(x, 0.0f);
    clock.Advance(0.5, Frame);
    EXPECT_EQ(x, 1.0f);
    EXPECT_DOUBLE_EQ(doneAt, 1.0);
}

// One round takes 1 s and its callback comes halfway, at 0.5, 1.5 and 2.5 s. At 2.75 s all three
// have run, but completion belongs to the whole and waits for 3.0 s.
TEST_F(SequenceTest, RestartLoopsReplayEveryItem) {
    int callbacks = 0, completions = 0;
    float y = 0;
    Sequence bob = tweener.MakeSequence();
    bob.Append(tweener.FromTo(0.0f, 1.0f, 0.5f, [&](float v) { y = v; }))
        .AppendCallback([&] { ++callbacks; })
        .Append(tweener.FromTo(1.0f, 0.0f, 0.5f, [&](float v) { y = v; }));
    bob.SetLoops(3).OnComplete([&] { ++completions; });

    clock.Advance(2.75, Frame);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(completions, 0);
    clock.Advance(0.25, Frame);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(completions, 1);
}

// The kill at 0.5 s ends the 1 s delay early without running its callback. The sequence treats
// that part as over and reaches the next item within one frame, instead of waiting for a tween
// that will not finish.
TEST_F(SequenceTest, ATweenKilledFromOutsideLetsTheSequenceGoOn) {
    std::vector<std::string> log;
    Tween first = tweener.Delay(1.0f, [&] { log.push_back("first"); });
    Sequence sequence = tweener.MakeSequence();
    sequence.Append(first).AppendCallback([&] { log.push_back("next"); });
    clock.Advance(0.5, Frame);
    first.Kill();
    clock.Advance(Frame, Frame);
    EXPECT_EQ(log, (std::vector<std::string>{"next"}));
}

TEST_F(SequenceTest, AppendingATweenThatHasAlreadyStartedIsCaught) {
    Tween running = tweener.FromTo(0.0f, 1.0f, 1.0f, [](float) {});
    clock.Advance(0.1, Frame);
    Sequence sequence = tweener.MakeSequence();
    // The statement runs in a child process that has to die with this text in its error output, so
    // the sequence in this process stays empty.
    EXPECT_DEATH(sequence.Append(running), "right after making it");
}

}  // namespace
}  // namespace td
