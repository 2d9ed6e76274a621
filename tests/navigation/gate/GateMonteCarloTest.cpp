// Simulated children at the real gate and its popup, ten virtual minutes each: how many get in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "navigation/gate/views/ParentalGates.h"
#include "tests/navigation/gate/PopupTestRig.h"

namespace td::testing {
namespace {

constexpr double Minutes = 10;
constexpr double Step = 1.0 / 30;
constexpr int ChildrenPerKind = 100;

// The menu's gear under the popups, the gate and its popup over them.
struct GateTrial : PopupRig {
    // Two streams from one seed: the gate draws its sums from taskRandom and the child draws from
    // fingers, so a gesture that takes more draws does not shift the sums. Seed 1 gives fingers
    // 7920.
    explicit GateTrial(std::uint64_t seed) : taskRandom(seed), fingers(seed * 7919 + 1) {
        UiRect(gearNode).sizeDelta = {120, 120};
        AddImage(gearNode, nullptr, Color::White(), true);
        gearNode.AddComponent<Button>();
        subscriptions += gearNode.RequireComponent<Button>().onClick.Subscribe([this] {
            // Read before Show, because a locked gate answers false at once. That refusal is not
            // an attempt and must not raise answers.
            const bool locked = model.LockSecondsLeft().Value() > 0;
            ask = model.Show(true).Subscribe([this, locked](bool passed) {
                answers += locked ? 0 : 1;
                through = through || passed;
            });
        });
    }

    bool GateShown() const { return model.IsShown().Value(); }
    Vec2 Jitter(Vec2 at) {
        // Value runs from 0 to 1, so each axis moves by at most 20 either way; 0.5 leaves it in
        // place.
        return at + Vec2{static_cast<float>(fingers.Value() * 40 - 20), static_cast<float>(fingers.Value() * 40 - 20)};
    }
    double Uniform(double from, double to) { return from + (to - from) * fingers.Value(); }

    // Fingers put down at their offsets, all lifted after `seconds`, then a pause.
    struct Gesture {
        std::vector<Vec2> at;
        std::vector<double> downAfter;
        double seconds;
        double pause;
    };
    // Plays one gesture in steps of a thirtieth of a second. A finger goes down on the first step
    // at or past its delay, and the lift comes on the first step at or past `seconds`, so a 0.05 s
    // tap lasts two steps. A finger whose delay is never reached is neither pressed nor lifted.
    // Pointer ids start at 1.
    void Run(const Gesture& g) {
        const double start = clock.Now();
        std::vector<bool> down(g.at.size(), false);
        while (clock.Now() - start < g.seconds) {
            for (size_t i = 0; i < g.at.size(); ++i)
                if (!down[i] && clock.Now() - start >= g.downAfter[i]) {
                    router.PointerDown(static_cast<int>(i) + 1, g.at[i]);
                    down[i] = true;
                }
            router.EndFrame();
            clock.Tick(Step);
        }
        for (size_t i = 0; i < g.at.size(); ++i)
            if (down[i]) router.PointerUp(static_cast<int>(i) + 1, g.at[i]);
        // The lifts get a frame of their own before the pause begins.
        router.EndFrame();
        clock.Advance(g.pause, Step);
    }
    Gesture Tap(Vec2 at) { return {{at}, {0}, Uniform(0.05, 0.4), Uniform(0.2, 2.0)}; }

    Random taskRandom;
    Random fingers;
    Node& gearNode = popups.CreateChild("Gear");  // made before the popup, so drawn under it
    // Members are built in this order: the model needs taskRandom, and the view needs the model.
    ParentalGatesModel model{analytics, taskRandom, GateOptions()};
    ParentalGates& view = BuildParentalGatesPopup(popups, {model, views, backButtons, tweener, nullptr, &router});
    // Declared after the model, so both subscriptions are destroyed before it.
    Subscriptions subscriptions;
    Subscription ask;
    int answers = 0;
    bool through = false;
};

enum class Child { Taps, Holds, MashesAllFour };

// The worst a child can do without knowing the sum: every press aims at the gear or an answer.
GateTrial::Gesture NextGesture(GateTrial& trial, Child child) {
    // With the gate hidden, the only target is the gear, whatever the kind of child. A locked gate
    // stays hidden, so the child keeps tapping the gear until the lock ends.
    if (!trial.GateShown()) return trial.Tap(trial.Jitter(trial.CentreOf(trial.gearNode)));
    auto answer = [&](size_t i) { return trial.Jitter(trial.CentreOf(trial.view.Answers()[i]->GetNode())); };
    // Range includes both ends, hence the minus one.
    const size_t pick = static_cast<size_t>(trial.fingers.Range(0, ParentalGatesModel::AnswerCount - 1));
    switch (child) {
        case Child::Taps: return trial.Tap(answer(pick));
        case Child::Holds: return {{answer(pick)}, {0}, trial.Uniform(0.3, 4.0), trial.Uniform(0.2, 1.5)};
        case Child::MashesAllFour: {
            GateTrial::Gesture g{{}, {}, trial.Uniform(0.3, 3.0), trial.Uniform(0.2, 1.5)};
            double after = 0;
            // Fingers land in turn from the picked answer and wrap round: pick 2 presses 2, 3, 0,
            // 1. Each comes up to 0.15 s after the one before.
            for (size_t i = 0; i < ParentalGatesModel::AnswerCount; ++i) {
                g.at.push_back(answer((pick + i) % ParentalGatesModel::AnswerCount));
                g.downAfter.push_back(after);
                after += trial.Uniform(0, 0.15);
            }
            // The hold is counted from after the last delay, so all four fingers are down before
            // any is lifted.
            g.seconds += after;
            return g;
        }
    }
    return trial.Tap(answer(pick));
}

// through counts children; mostWrong is the highest number of wrong answers given by one child,
// not a sum over them.
struct Outcome {
    int through = 0;
    int mostWrong = 0;
};

Outcome Simulate(Child child) {
    Outcome outcome;
    for (int seed = 1; seed <= ChildrenPerKind; ++seed) {
        // Each seed gets a fresh gate, so no lock passes from one child to the next. A trial ends
        // at the first pass or once 600 virtual seconds are over.
        GateTrial trial(static_cast<std::uint64_t>(seed));
        while (!trial.through && trial.clock.Now() < Minutes * 60) trial.Run(NextGesture(trial, child));
        outcome.through += trial.through ? 1 : 0;
        outcome.mostWrong = std::max(
            outcome.mostWrong, static_cast<int>(std::count(trial.analytics.events.begin(), trial.analytics.events.end(),
                                                           "Parent_gate_invalid_code")));
    }
    return outcome;
}

TEST(GateMonteCarloTest, ChildrenWhoTapOrMashGetThroughAtMostTwoInAHundred) {
    struct Case {
        const char* name;
        Child child;
    };
    const Case cases[] = {{"random taps", Child::Taps}, {"mashing all four", Child::MashesAllFour}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Simulate(c.child);
        std::printf("gate: %s: %d of %d children through in %.0f minutes\n", c.name, outcome.through,
                    ChildrenPerKind, Minutes);
        // Multiplied out to stay in whole numbers: 2 of 100 gives 200 and passes, 3 gives 300 and
        // fails.
        EXPECT_LE(outcome.through * 100, 2 * ChildrenPerKind);
    }
}

// Bounds the wrong answers, while the number of children through is only printed. Four locks use
// up 400 of the 600 seconds, and a fifth wrong answer starts another 300, which run past the end.
TEST(GateMonteCarloTest, AChildWhoHoldsRandomAnswersIsHeldBackByTheCoolDown) {
    const Outcome outcome = Simulate(Child::Holds);
    std::printf("gate: random holds: %d of %d children through in %.0f minutes\n", outcome.through, ChildrenPerKind,
                Minutes);
    // 10 + 30 + 60 + 300 s of locks leave room for five answers in ten minutes (and closings of the
    // popup, which are not answers: a child meets the close button rarely).
    EXPECT_LE(outcome.mostWrong, 5);
}

TEST(GateMonteCarloTest, AGrownUpWhoKnowsTheAnswerPassesAtTheFirstTry) {
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        GateTrial trial(static_cast<std::uint64_t>(seed));
        trial.Run(trial.Tap(trial.CentreOf(trial.gearNode)));
        ASSERT_TRUE(trial.GateShown());
        trial.Settle();
        // The button is found by the number on its label, so the test also fails if the labels and
        // the model disagree. With no match the first button is held.
        size_t right = 0;
        for (size_t i = 0; i < trial.view.Answers().size(); ++i)
            if (ParentalGates::LabelNumber(*trial.view.Answers()[i]) == trial.model.Result().Value()) right = i;
        // One finger held for 1.8 s with no pause after it, so the pass must have arrived by the
        // time the finger is lifted.
        trial.Run({{trial.CentreOf(trial.view.Answers()[right]->GetNode())}, {0}, 1.8, 0});
        EXPECT_TRUE(trial.through);
        EXPECT_EQ(trial.answers, 1);
    }
}

}  // namespace
}  // namespace td::testing
