/*
 * Drives the parental gate popup through a real input router on a virtual clock and checks what is
 * shown and what the asker hears. A showing starts with Ask, which subscribes to the model's
 * answer and lets the fade end; presses, holds and the back key then go in through the rig. An
 * answer is one value followed by completion, so a passed gate reads {"true", "completed"} while
 * an unanswered one leaves the list empty. The tests take the right number from the model and find
 * its button by label, so its place doesn't matter.
 */
#include "navigation/gate/views/ParentalGates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/navigation/gate/PopupTestRig.h"

namespace td::testing {
namespace {

// The order of the members matters: the view takes the model, and popup can be looked up by name
// only once BuildParentalGatesPopup has made it. The fixed seed makes a failure repeatable.
struct GateViewRig : PopupRig {
    Random random{11};
    ParentalGatesModel model{analytics, random, GateOptions()};
    ParentalGates& view = BuildParentalGatesPopup(popups, {model, views, backButtons, tweener, nullptr, &router});
    Node& popup = *views.Find(ParentalGates::PopupName);
    std::vector<std::string> heard;
    Subscription answer;

    // Keeps the subscription in the rig so that it outlives this call, and writes the value and
    // the completion into one list, so a test checks their order too. Settling carries the popup
    // past its fade before anything is pressed.
    void Ask(bool closeButton) {
        answer = model.Show(closeButton).Subscribe([this](bool v) { heard.push_back(v ? "true" : "false"); },
                                                   {}, [this] { heard.push_back("completed"); });
        Settle();
    }
    Node& AnswerNode(size_t index) { return *popup.Find(fmt::format("Panel/Answers/Answer.{}", index)); }
    Node& CloseNode() { return *popup.Find("Panel/Close"); }
    std::optional<size_t> PlaceOf(int number) const {
        for (size_t i = 0; i < view.Answers().size(); ++i)
            if (ParentalGates::LabelNumber(*view.Answers()[i]) == number) return i;
        return std::nullopt;
    }
    bool OnTopOfBackButtons() const { return backButtons.Stack().back() == &view; }
};

TEST(ParentalGatesViewTest, ShownGateSaysTheTaskAndItsFourAnswersInFrontOfTheOtherPopups) {
    GateViewRig rig;
    // Created after the gate's popup, so it starts as the later sibling; the gate has to move to
    // the end when shown to pass the index check below.
    Node& other = rig.popups.CreateChild("Other");
    UiRect(other).StretchToParent();
    LogCapture log;
    rig.Ask(true);

    EXPECT_TRUE(rig.popup.ActiveSelf());
    EXPECT_EQ(rig.popup.SiblingIndex(), static_cast<int>(rig.popups.ChildCount()) - 1);
    EXPECT_TRUE(log.Contains("Showing gates"));
    EXPECT_EQ(rig.view.Task().text, rig.model.Question().Value());
    const std::vector<int>& answers = *rig.model.Answers().Value();
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ParentalGates::LabelNumber(*rig.view.Answers()[i]), answers[i]);
        EXPECT_GE(rig.AnswerNode(i).RequireComponent<RectTransform>().sizeDelta.x, 90) << "too small for a finger";
    }
    EXPECT_TRUE(rig.OnTopOfBackButtons());
}

TEST(ParentalGatesViewTest, OnlyAHeldRightAnswerPassesAndAnyPressOnAWrongOneFails) {
    struct Case {
        const char* name;
        bool right;
        double seconds;  // how long the finger stays down
        std::vector<std::string> heard;
        const char* event;  // the last event; "shown" when none followed the showing
    };
    const std::vector<std::string> passed{"true", "completed"}, failed{"false", "completed"}, nothing{};
    // Hold runs in frames of 1/60 s, so 0.05 s past the limit is about three frames over and 0.1 s
    // before it about six frames short. These margins keep the cases clear of rounding in the
    // summed frame times.
    const double hold = ParentalGatesModel::HoldSeconds;
    const Case cases[] = {
        {"right, held", true, hold + 0.05, passed, "Parent_gate_correct_code"},
        {"right, tapped", true, 0.1, nothing, "shown"},
        {"right, let go just before the ring is full", true, hold - 0.1, nothing, "shown"},
        {"wrong, tapped", false, 0.1, failed, "Parent_gate_invalid_code"},
        {"wrong, held", false, hold + 0.05, failed, "Parent_gate_invalid_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateViewRig rig;
        rig.Ask(true);
        std::optional<size_t> place = rig.PlaceOf(rig.model.Result().Value());
        ASSERT_TRUE(place.has_value());
        // The next button round stands for the wrong answer. The remainder wraps the last of the
        // four places to the first: (3 + 1) % 4 = 0.
        if (!c.right) place = (*place + 1) % ParentalGatesModel::AnswerCount;
        rig.Hold(rig.AnswerNode(*place), c.seconds);
        EXPECT_EQ(rig.heard, c.heard);
        // The event's name ends at the first space. With no space find gives npos, and substr then
        // keeps the whole text.
        const std::string& last = rig.analytics.events.back();
        EXPECT_EQ(last.substr(0, last.find(' ')), std::string(c.event) == "shown" ? "Parent_gate_shown" : c.event);
        rig.Settle();
        EXPECT_EQ(rig.popup.ActiveSelf(), c.heard.empty()) << "only an answer hides the gate";
        EXPECT_EQ(rig.OnTopOfBackButtons(), c.heard.empty());
    }
}

TEST(ParentalGatesViewTest, TheRingRoundTheHeldAnswerFillsAndGoesWhenTheFingerLifts) {
    GateViewRig rig;
    rig.Ask(true);
    Node& answer = rig.AnswerNode(*rig.PlaceOf(rig.model.Result().Value()));
    Node& ring = *answer.Find("Ring");
    auto lit = [&] {
        int count = 0;
        for (auto& dot : ring.Children()) count += dot->RequireComponent<Image>().color.a > 0.99f ? 1 : 0;
        return count;
    };
    EXPECT_FALSE(ring.ActiveSelf());
    const Vec2 at = rig.CentreOf(answer);
    // Goes through the router and not through Hold, because Hold would lift the finger before the
    // half-filled ring could be looked at.
    rig.router.PointerDown(1, at);
    rig.clock.Advance(ParentalGatesModel::HoldSeconds / 2);
    EXPECT_TRUE(ring.ActiveSelf());
    EXPECT_NEAR(lit(), ParentalGates::RingDots / 2, 1);
    rig.router.PointerUp(1, at);
    rig.clock.Tick(GateViewRig::Frame);
    EXPECT_FALSE(ring.ActiveSelf());
    EXPECT_TRUE(rig.heard.empty());
    EXPECT_EQ(rig.popup.Find("Panel/Hint")->RequireComponent<Text>().text, ParentalGates::HintEnglish);
}

TEST(ParentalGatesViewTest, ASecondFingerOnTheAnswersWhileTheRightOneIsHeldIsAWrongAnswer) {
    struct Case {
        const char* name;
        bool onAnAnswer;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a finger on another answer", true, {"false", "completed"}},
        {"a thumb resting on the edge of the screen", false, {"true", "completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateViewRig rig;
        rig.Ask(true);
        const size_t right = *rig.PlaceOf(rig.model.Result().Value());
        const Vec2 at = rig.CentreOf(rig.AnswerNode(right));
        // Two places on is never the held answer itself: 3 gives (3 + 2) % 4 = 1. The point (4, 4)
        // is in a corner of the 960 × 600 screen.
        const Vec2 other = c.onAnAnswer ? rig.CentreOf(rig.AnswerNode((right + 2) % 4)) : Vec2{4, 4};
        rig.router.PointerDown(1, at);
        rig.clock.Tick(GateViewRig::Frame);
        rig.router.PointerDown(2, other);
        // Neither finger is lifted, so a pass here shows that the gate answers when the hold time
        // is reached and not at the lift.
        rig.clock.Advance(ParentalGatesModel::HoldSeconds + 0.1);
        EXPECT_EQ(rig.heard, c.heard);
    }
}

TEST(ParentalGatesViewTest, CloseButtonAndBackKeyAnswerFalseOnlyWhenTheCloseButtonShows) {
    enum class Way { CloseButton, BackKey };
    struct Case {
        const char* name;
        bool closeButton;
        Way way;
        bool closes;
    };
    // Without a close button the gate must still swallow the back key: it stays open, gives no
    // answer, and the menu below gets no press.
    const Case cases[] = {
        {"close button", true, Way::CloseButton, true},
        {"back key with a close button", true, Way::BackKey, true},
        {"back key without a close button", false, Way::BackKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateViewRig rig;
        rig.Ask(c.closeButton);
        EXPECT_EQ(rig.CloseNode().ActiveSelf(), c.closeButton);
        if (c.way == Way::CloseButton) rig.Tap(rig.CloseNode());
        else rig.PressBack();
        rig.Settle();
        EXPECT_EQ(rig.heard, c.closes ? (std::vector<std::string>{"false", "completed"}) : std::vector<std::string>{});
        EXPECT_EQ(rig.popup.ActiveSelf(), !c.closes);
        EXPECT_EQ(rig.menu.presses, 0) << "the back key went past the gate";
    }
}

TEST(ParentalGatesViewTest, AHiddenGateTakesNoBackKeyAndADestroyedOneLeavesNoHandler) {
    GateViewRig rig;
    rig.PressBack();
    EXPECT_EQ(rig.menu.presses, 1);
    rig.Ask(true);
    ASSERT_TRUE(rig.OnTopOfBackButtons());
    // Destroys the popup while it is shown, so its handler has to leave the stack on destruction
    // and not on hiding. From here on rig.popup refers to a dead node and must not be used.
    rig.popup.DetachFromParent().reset();
    EXPECT_EQ(rig.backButtons.Stack().back(), &rig.menu);
}

}  // namespace
}  // namespace td::testing
