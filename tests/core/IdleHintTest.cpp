/*
 * Steps IdleHintModel through simulated frames with scripted touches and popups, and checks when
 * hints appear, how they are cut short and that each gesture fits in one showing. HintStarts turns
 * a script into a list of start times, which the first test compares with times worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/IdleHint.h"

namespace td {
namespace {

constexpr double Frame = 1.0 / 60;

// Half-open, so a touch over {3, 3.1} counts at 3 but no longer at 3.1.
struct Window {
    double from, to;
    bool Contains(double t) const { return t >= from && t < to; }
};

// Steps the timer frame by frame for `seconds`; returns when each hint began.
std::vector<double> HintStarts(IdleHintModel& model, double seconds, const std::vector<Window>& touches,
                               const std::vector<Window>& covered) {
    std::vector<double> starts;
    auto in = [](const std::vector<Window>& windows, double t) {
        for (auto& w : windows)
            if (w.Contains(t)) return true;
        return false;
    };
    bool was = false;
    for (double t = 0; t < seconds; t += Frame) {
        model.Step(Frame, in(touches, t), !in(covered, t));
        // Only a change from hidden to showing counts as a start. The step has just used up the
        // frame beginning at t, so the hint is dated to that frame's end.
        if (model.Showing().Value() && !was) starts.push_back(t + Frame);
        was = model.Showing().Value();
    }
    return starts;
}

TEST(IdleHintModelTest, AHintComesAfterTheIdleTimeAndAgainAtACalmInterval) {
    struct Case {
        const char* name;
        std::vector<Window> touches, covered;
        std::vector<double> starts;
    };
    // 6 s still, a hint of 4.5 s, 8 s of rest after it: a still child sees one every 12.5 s.
    const Case cases[] = {
        {"a still child", {}, {}, {6, 18.5}},
        {"a touch at 3 s starts the wait again", {{3, 3.1}}, {}, {9.1, 21.6}},
        {"a touch during the hint", {{7, 7.1}}, {}, {6, 13.1}},
        {"a finger busy on the glass", {{0, 20}}, {}, {}},
        {"a popup until 10 s", {}, {{0, 10}}, {16}},
        {"a popup over the hint", {}, {{8, 9}}, {6, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleHintModel model;
        auto starts = HintStarts(model, 24, c.touches, c.covered);
        ASSERT_EQ(starts.size(), c.starts.size());
        // Three frames, or 0.05 s, of tolerance absorb the rounding to whole frames and the error
        // from adding up Frame.
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 3 * Frame) << "hint " << i;
        EXPECT_EQ(model.Shows(), static_cast<int>(c.starts.size()));
    }
}

TEST(IdleHintModelTest, ATouchOrACoverHidesTheHintOnTheSameFrame) {
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touch" : "cover");
        IdleHintModel model;
        // Seven seconds lands inside the first showing, which runs from 6 to 10.5 s.
        for (double t = 0; t < 7; t += Frame) model.Step(Frame, false, true);
        ASSERT_TRUE(model.Showing().Value());
        // Passing touch twice gives each case a single cause: a touch while hints are allowed, or
        // no touch while they are not.
        model.Step(Frame, touch, /*allowed=*/touch);
        EXPECT_FALSE(model.Showing().Value());
    }
}

TEST(IdleHintModelTest, EveryGestureEndsWithinOneShowing) {
    // A hint cut short stops the hand in mid-move: each kind must fit, however long its way.
    std::vector<Vec2> winding;
    // Sixty points 30 apart in x, zigzagging by 40 in y, make a long path with many turns.
    for (int i = 0; i < 60; ++i) winding.push_back({100.0f + 30 * static_cast<float>(i), 500.0f + (i % 2 ? 40.0f : 0.0f)});
    struct Case {
        const char* name;
        HintGesture gesture;
    };
    const Case cases[] = {
        {"a drag across a phone", HintGesture::Drag({{100, 1000}, {100, 100}, {2300, 100}})},
        {"a trace of sixty steps", HintGesture::Trace(winding)},
        {"a box and a key", HintGesture::Taps({{300, 300}, {900, 1000}})},
        {"a rub", HintGesture::Rub({0, 0, 2000, 1000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(c.gesture.Seconds(), IdleHintTiming{}.showSeconds);
    }
}

}  // namespace
}  // namespace td
