#include "navigation/gate/views/ParentalGates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/navigation/gate/PopupTestRig.h"

namespace td::testing {
namespace {

struct GateViewRig : PopupRig {
    Random random{11};
    ParentalGatesModel model{analytics, random};
    ParentalGates& view = BuildParentalGatesPopup(popups, {model, views, backButtons, tweener});
    Node& popup = *views.Find(ParentalGates::PopupName);
    std::vector<std::string> heard;
    Subscription answer;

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

TEST(ParentalGatesViewTest, TappingAnAnswerGivesItsNumberToTheGateAndTheGateGoes) {
    struct Case {
        const char* name;
        bool right;
        const char* heard;
        const char* event;
    };
    const Case cases[] = {{"right", true, "true", "Parent_gate_correct_code"},
                          {"wrong", false, "false", "Parent_gate_invalid_code"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateViewRig rig;
        rig.Ask(true);
        std::optional<size_t> place = rig.PlaceOf(rig.model.Result().Value());
        ASSERT_TRUE(place.has_value());
        if (!c.right) place = (*place + 1) % ParentalGatesModel::AnswerCount;
        rig.Tap(rig.AnswerNode(*place));
        EXPECT_EQ(rig.heard, (std::vector<std::string>{c.heard, "completed"}));
        EXPECT_EQ(rig.analytics.events.back(), c.event);
        EXPECT_FALSE(rig.OnTopOfBackButtons());
        rig.Settle();
        EXPECT_FALSE(rig.popup.ActiveSelf());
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
    rig.popup.DetachFromParent().reset();
    EXPECT_EQ(rig.backButtons.Stack().back(), &rig.menu);
}

}  // namespace
}  // namespace td::testing
