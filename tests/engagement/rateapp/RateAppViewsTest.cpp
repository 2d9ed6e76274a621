/*
 * Drives the rate-app dialog and the menu button that opens it by simulated taps and back-key
 * presses, then checks what is lit, what was tracked, whether a store review started and who gets
 * the back key. One rig per test, or per case, wires the real model, views and scheduler to
 * recording fakes. A tap goes through layout and the input router to the button under it, and from
 * there to the model. Time moves only when a test advances the clock, so a fade or blink can be
 * examined halfway. Tests that need an open dialog call Open first, which also empties the
 * recorded events.
 */
#include "engagement/rateapp/views/RateAppPopup.h"

#include <gtest/gtest.h>

#include "engine/scene/Input.h"
#include "tests/engagement/rateapp/EngagementFakes.h"

namespace td::testing {
namespace {

constexpr Vec2 ScreenSize{1280, 800};
using Names = std::vector<std::string>;

// Whatever lies under the popup on the back button's stack (the menu, in the app).
struct CountingHandler final : IBackButtonHandler {
    void OnBackButtonPressed() override { ++presses; }
    int presses = 0;
};

// The dialog and the menu's rate button on a real canvas, tapped through the real input router.
struct RateAppViewsRig {
    // Members are built from top to bottom and hold references to earlier ones: the tweener needs
    // the clock, the views need the tweener, the router needs the root. Keep this order when
    // adding one.
    FrameScheduler Clock;
    Tweener Tweens{Clock};
    ViewManager Views{Tweens};
    BackButtonEditorProvider BackKey;
    BackButtonService BackButtons{BackKey};
    CountingHandler Menu;
    RecordingAnalytics Analytics;
    ScriptedReviewService Review;
    RateAppModel Model{Analytics, Review};
    FakeGate Gate;
    Node Root{"Root"};
    Node& CanvasNode = Root.CreateChild("Canvas");
    RateAppButton* MenuButton = nullptr;
    RateAppPopup Popup;
    InputRouter Router{Root};

    RateAppViewsRig() {
        CanvasNode.AddComponent<Canvas>();
        UiRect(CanvasNode);
        // Registered before the popup exists, so the menu sits at the bottom of the back-button
        // stack and gets the key whenever the dialog does not hold it.
        BackButtons.Register(Menu);
        Node& menu = CreateStretchedChild(CanvasNode, "Menu");  // under the popups, as in the app
        MenuButton = &BuildRateAppButton(menu, {Model, Gate.Asker(), Tweens});
        Node& popups = CreateStretchedChild(CanvasNode, "Popups");
        Popup = BuildRateAppPopup(popups, {Model, Views, BackButtons, Clock, Tweens});
        Router.SetScreenSize(ScreenSize);
    }

    void Tap(Node& node) {
        // Rects are filled in by layout, so it is run anew before each tap; otherwise a node that
        // has just appeared or moved would be tapped at an old place.
        LayoutCanvases(Root, ScreenSize);
        const Rect r = node.RequireComponent<RectTransform>().rect;
        // The rect is in canvas units and the router wants screen pixels. With a rect at x 100, 40
        // wide, and a scale of 2, the tap lands at x (100 + 20) * 2 = 240.
        const Vec2 at = Vec2{r.x + r.w / 2, r.y + r.h / 2} * CanvasNode.RequireComponent<Canvas>().scaleFactor;
        // Fails when something else covers the node, which a direct Click on the button would not
        // notice. The assertion leaves only Tap, so the calling test carries on without the press.
        ASSERT_EQ(Router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.Name();
        Router.PointerDown(1, at);
        Router.PointerUp(1, at);
        Router.EndFrame();
    }
    void TapStar(int index) { Tap(Popup.starButtons[static_cast<size_t>(index)]->GetNode()); }
    void Open() {
        Tap(MenuButton->GetNode());
        Gate.Answer(true);
        // Slightly longer than the fade, so the dialog is fully in before the first tap.
        Clock.Advance(ViewManager::FadeSeconds + 0.05);
        ASSERT_TRUE(IsOpen());
        // Drops the RateUs_shown event, so tests list only what happens after opening.
        Analytics.Clear();
    }
    bool IsOpen() const { return Views.IsShown(RateAppModel::PopupName) && Popup.root->ActiveSelf(); }
    // Not simply the opposite of IsOpen: during the fade-out the view may be off the manager while
    // its root is still active, and then both are false.
    bool IsGone() const { return !Views.IsShown(RateAppModel::PopupName) && !Popup.root->ActiveSelf(); }
    std::vector<bool> Lit() const {
        std::vector<bool> lit;
        for (Node* image : Popup.litImages) lit.push_back(image->ActiveSelf());
        return lit;
    }
};

TEST(RateAppViewsTest, MenuButtonOpensTheDialogOnlyPastTheGate) {
    RateAppViewsRig rig;
    rig.Tap(rig.MenuButton->GetNode());
    EXPECT_EQ(rig.Gate.asks, 1);
    rig.Gate.Answer(false);
    rig.Clock.Advance(0.5);
    EXPECT_FALSE(rig.Views.IsShown(RateAppModel::PopupName));
    EXPECT_TRUE(rig.Analytics.events.empty()) << "a refused gate opens nothing and tracks nothing here";

    // The refusal left nothing behind: the same button asks the gate again, and this time the
    // answer opens the dialog.
    rig.Tap(rig.MenuButton->GetNode());
    rig.Gate.Answer(true);
    EXPECT_TRUE(rig.Views.IsShown(RateAppModel::PopupName));
    EXPECT_EQ(rig.Analytics.Names(), Names{"RateUs_shown"});
}

TEST(RateAppViewsTest, TappedStarLightsTheRowAndRateClosesWithTheRightOutcome) {
    struct Case {
        int star;
        std::vector<bool> lit;
        bool review;
    };
    // The star is an index, so 2 means three stars. The review starts from index 3, four stars,
    // upwards; the rows on both sides of that border are the ones to keep.
    const Case cases[] = {
        {0, {true, false, false, false, false}, false},
        {2, {true, true, true, false, false}, false},
        {3, {true, true, true, true, false}, true},
        {4, {true, true, true, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        RateAppViewsRig rig;
        rig.Open();
        EXPECT_EQ(rig.Lit(), std::vector<bool>(5, false)) << "nothing lit before a choice";
        rig.TapStar(c.star);
        EXPECT_EQ(rig.Lit(), c.lit);
        rig.Tap(rig.Popup.rate->GetNode());
        ASSERT_EQ(rig.Analytics.Names(), Names{"RateUs_rated"});
        // The tracked value is the number of stars, one more than the index: index 3 is sent as 4.
        EXPECT_EQ(rig.Analytics.events[0].parameters.at(0).second, AnalyticsValue(std::int32_t{c.star + 1}));
        EXPECT_EQ(rig.Review.started, c.review ? 1 : 0);
        // Read before the clock moves, so the thanks line is already there while the dialog fades
        // out.
        EXPECT_EQ(rig.Popup.question->text, "Thank you for your rating!");
        rig.Clock.Advance(ViewManager::FadeSeconds + 0.05);
        EXPECT_TRUE(rig.IsGone());
    }
}

TEST(RateAppViewsTest, RateWithoutAStarMakesTheStarsBlinkAndKeepsTheDialog) {
    RateAppViewsRig rig;
    rig.Open();
    rig.Tap(rig.Popup.rate->GetNode());
    EXPECT_EQ(rig.Analytics.Names(), (Names{"RateUs_rate_with_no_star", "RateUs_rated"}));
    EXPECT_EQ(rig.Popup.stars->CurrentState(), RateAppPresenter::BlinkTrigger);
    // Halfway through the blink the stars are enlarged. Taking the biggest means they need not all
    // peak at the same moment.
    rig.Clock.Advance(RateAppPopup::BlinkSeconds / 2);
    float biggest = 0;
    for (Button* star : rig.Popup.starButtons) biggest = std::max(biggest, star->GetNode().LocalScale().x);
    EXPECT_GT(biggest, 1.05f) << "the stars hop";
    // One and a half blink lengths have now passed, so the state must be back to Idle and each
    // scale exactly 1, with no remainder of the tween.
    rig.Clock.Advance(RateAppPopup::BlinkSeconds);
    EXPECT_EQ(rig.Popup.stars->CurrentState(), "Idle");
    for (Button* star : rig.Popup.starButtons) EXPECT_EQ(star->GetNode().LocalScale().x, 1.0f);
    EXPECT_TRUE(rig.IsOpen());
    EXPECT_EQ(rig.Review.started, 0);
}

TEST(RateAppViewsTest, CancelButtonAndBackKeyBothCancelThenTheKeyGoesBackToTheMenu) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "Cancel button");
        RateAppViewsRig rig;
        rig.Open();
        if (byBackKey) rig.BackKey.Click();
        else rig.Tap(rig.Popup.cancel->GetNode());
        EXPECT_EQ(rig.Analytics.Names(), Names{"RateUs_canceled"});
        // Still fading out: a second press already belongs to the menu.
        rig.BackKey.Click();
        EXPECT_EQ(rig.Menu.presses, 1);
        EXPECT_EQ(rig.Analytics.Names(), Names{"RateUs_canceled"});
        rig.Clock.Advance(ViewManager::FadeSeconds + 0.05);
        EXPECT_TRUE(rig.IsGone());
    }
}

TEST(RateAppViewsTest, ClosedDialogLeavesTheBackKeyToTheMenu) {
    RateAppViewsRig rig;
    rig.BackKey.Click();
    EXPECT_EQ(rig.Menu.presses, 1);
    EXPECT_TRUE(rig.Analytics.events.empty());
    // Only the menu is on the stack: building the popup does not register it, opening does.
    EXPECT_EQ(rig.BackButtons.Stack().size(), 1u);
}

// The first round rates with index 1, two stars. The second shows the question again instead of
// the thanks line, yet keeps two stars lit.
TEST(RateAppViewsTest, ReopeningAsksAgainAndKeepsTheEarlierStars) {
    RateAppViewsRig rig;
    rig.Open();
    rig.TapStar(1);
    rig.Tap(rig.Popup.rate->GetNode());
    rig.Clock.Advance(ViewManager::FadeSeconds + 0.05);
    rig.Open();
    EXPECT_EQ(rig.Popup.question->text, "How many stars would you give us?");
    EXPECT_EQ(rig.Lit(), (std::vector<bool>{true, true, false, false, false}));
    rig.BackKey.Click();
    EXPECT_EQ(rig.Analytics.Names(), Names{"RateUs_canceled"}) << "the reopened dialog owns the back key";
    EXPECT_EQ(rig.Menu.presses, 0);
}

TEST(RateAppViewsTest, TouchTargetsAreBigEnough) {
    RateAppViewsRig rig;
    rig.Open();
    // No tap follows the opening, so the layout has to be run here to give the dialog's nodes
    // their rects.
    LayoutCanvases(rig.Root, ScreenSize);
    std::vector<Node*> targets{&rig.MenuButton->GetNode(), &rig.Popup.rate->GetNode(), &rig.Popup.cancel->GetNode()};
    for (Button* star : rig.Popup.starButtons) targets.push_back(&star->GetNode());
    for (Node* node : targets) {
        SCOPED_TRACE(node->Name());
        const Rect r = node->RequireComponent<RectTransform>().rect;
        EXPECT_GE(r.w, CardArt::MinTouch);
        EXPECT_GE(r.h, CardArt::MinTouch);
    }
}

}  // namespace
}  // namespace td::testing
