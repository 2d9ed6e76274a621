/*
 * Checks the number keyboard on a virtual clock: the order and times at which its keys pulse in
 * the start effect, and the stream of numbers their clicks produce. The rig gives each key a
 * callback that notes its number and the clock's time, so a test starts the effect, advances the
 * clock and compares the list with the expected schedule. The last test looks at a single key
 * without a keyboard.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "games/numbers/Keyboard.h"

namespace td::testing {
namespace {

// Keys whose pulses are recorded with the virtual time they happen at.
struct KeyboardRig {
    explicit KeyboardRig(std::vector<int> numbers, float effectSecs = 1.0f) {
        std::vector<NumberButtonPtr> keys;
        for (int n : numbers) {
            auto key = std::make_shared<NumberButtonPresenter>(n);
            // The callback reads the clock when the pulse happens, not when the key is made. It
            // holds the rig's address, so the rig must not be moved.
            key->SetScaleEffectView([this, n](const PunchSettings&) { Pulses.emplace_back(n, Clock.Now()); });
            keys.push_back(key);
        }
        Keys = std::make_unique<Keyboard>(Clock, std::move(keys), effectSecs);
    }
    NumberButtonPresenter& Key(int number) {
        for (auto& key : Keys->Keys())
            if (key->NumberValue() == number) return *key;
        throw std::out_of_range("no such key");
    }

    // Declared before the keyboard so that it is destroyed after it, as the keyboard is built on
    // this clock.
    FrameScheduler Clock;
    std::unique_ptr<Keyboard> Keys;
    std::vector<std::pair<int, double>> Pulses;
};

TEST(Keyboard, PulsesKeysInRisingOrderOneSliceApart) {
    struct Case {
        const char* name;
        std::vector<int> numbers;
        float effectSecs;
    };
    // The numbers in a case must run from 1 without gaps, in any order, because the checks expect
    // pulse k to be key k + 1. For four keys over two seconds a slice is 0.5 s, and keys 1 to 4
    // pulse at 0, 0.5, 1.0 and 1.5 s.
    const Case cases[] = {
        {"keys 1..9 in order", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0f},
        {"keys listed out of order", {7, 3, 9, 1, 5, 2, 8, 4, 6}, 1.0f},
        {"four keys over two seconds", {4, 2, 3, 1}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardRig rig(c.numbers, c.effectSecs);
        rig.Keys->DoOnSelectionStartEffect();
        ASSERT_EQ(rig.Pulses.size(), 1u) << "the lowest key pulses at once";
        rig.Clock.Advance(c.effectSecs);

        const double slice = c.effectSecs / static_cast<double>(c.numbers.size());
        ASSERT_EQ(rig.Pulses.size(), c.numbers.size());
        for (size_t k = 0; k < rig.Pulses.size(); ++k) {
            EXPECT_EQ(rig.Pulses[k].first, static_cast<int>(k + 1));
            EXPECT_NEAR(rig.Pulses[k].second, static_cast<double>(k) * slice, 1e-6);
        }
    }
}

TEST(Keyboard, LastOfNineKeysPulsesAtEightNinths) {
    KeyboardRig rig({1, 2, 3, 4, 5, 6, 7, 8, 9});
    rig.Keys->DoOnSelectionStartEffect();
    // Stops just short of 8/9 s, about 0.888, when the eighth key has pulsed at 7/9; the tick of
    // 0.002 s then crosses the mark.
    rig.Clock.Advance(8.0 / 9.0 - 0.001, 0.001);
    EXPECT_EQ(rig.Pulses.size(), 8u);
    rig.Clock.Tick(0.002);
    EXPECT_EQ(rig.Pulses.size(), 9u);
}

TEST(Keyboard, SecondCallRunsItsOwnSequenceAlongside) {
    KeyboardRig rig({1, 2});
    rig.Keys->DoOnSelectionStartEffect();
    rig.Clock.Advance(0.25);
    rig.Keys->DoOnSelectionStartEffect();
    rig.Clock.Advance(1.0);
    // With two keys in one second a slice is 0.5 s. The first call gives 0 and 0.5, the second,
    // made at 0.25, gives 0.25 and 0.75; neither cancels or delays the other.
    std::vector<std::pair<int, double>> expected = {{1, 0.0}, {1, 0.25}, {2, 0.5}, {2, 0.75}};
    ASSERT_EQ(rig.Pulses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rig.Pulses[i].first, expected[i].first);
        EXPECT_NEAR(rig.Pulses[i].second, expected[i].second, 1e-6);
    }
}

TEST(Keyboard, SelectedYieldsEveryClickOfAnyKeyWhileSubscribed) {
    KeyboardRig rig({1, 5, 9});
    std::vector<int> got;
    auto sub = rig.Keys->Selected().Subscribe([&](int n) { got.push_back(n); });
    rig.Key(5).Click();
    rig.Key(5).Click();
    rig.Key(9).Click();
    sub.Dispose();
    // Comes after Dispose, so this click must not show up in the list, while the repeated 5 must
    // appear twice.
    rig.Key(1).Click();
    EXPECT_EQ(got, (std::vector<int>{5, 5, 9}));
}

TEST(NumberButtonPresenter, PulseAndLabel) {
    NumberButtonPresenter key(7);
    std::vector<PunchSettings> punches;
    key.SetScaleEffectView([&](const PunchSettings& p) { punches.push_back(p); });
    key.DoScaleEffect();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_FLOAT_EQ(punches[0].Amount.x, 0.25f);
    EXPECT_FLOAT_EQ(punches[0].DurationSecs, 0.5f);
    EXPECT_EQ(punches[0].Vibrato, 2);
    EXPECT_FLOAT_EQ(punches[0].Elasticity, 1.0f);
    EXPECT_EQ(key.LabelText(), "7");
}

}  // namespace
}  // namespace td::testing
