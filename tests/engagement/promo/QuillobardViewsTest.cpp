/*
 * Drives the menu button and the offer popup through real layout and hit testing instead of
 * calling their handlers. The fixture puts a menu layer under a popup layer on one canvas, ties
 * both views to the same model and steps time by hand. Two separate gates are in play, one for
 * opening the offer and one for the download, so a test can tell which was asked. Showing and
 * closing take a fade, so tests call Settle before they check the offer or tap inside it.
 */
#include <gtest/gtest.h>

#include "engagement/promo/views/QuillobardButton.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engine/scene/Input.h"
#include "tests/engagement/promo/PromoTestSupport.h"

namespace td::testing {
namespace {

// Takes the place of the menu under the popup and counts the back presses that get through to it.
struct CountingBackHandler final : IBackButtonHandler {
    void OnBackButtonPressed() override { ++presses; }
    int presses = 0;
};

// The menu's canvas with its popup layer, the view manager, the back key and a real input router.
class QuillobardViewsTest : public ::testing::Test {
protected:
    // Three quarters of the 1280 by 800 reference size in both directions, so tap positions come
    // out wrong if the canvas scale is left out.
    static constexpr Vec2 ScreenSize{960, 600};

    QuillobardViewsTest() {
        canvasNode.AddComponent<Canvas>();
        UiRect(canvasNode);
        UiRect(menuLayer).StretchToParent();
        UiRect(popups).StretchToParent();
        router.SetScreenSize(ScreenSize);
        // Registered before the offer can be, so that a shown offer is the newer handler and gets
        // the back key first.
        backButtons.Register(menu);
        button = &BuildQuillobardButton(menuLayer, {rig.model, offerGate.Ask(), tweener});
        popup = BuildQuillobardOfferPopup(popups, {rig.model, views, backButtons, tweener});
    }

    // Goes slightly past the fade, so its last step has surely run.
    void Settle() { rig.clock.Advance(ViewManager::FadeSeconds + 0.05); }

    // A finger down and up on the middle of the node; the tap must reach the node.
    void Tap(Node& node) {
        // Rects are only as fresh as the last layout, and showing or hiding views changes what has
        // to be laid out.
        LayoutCanvases(root, ScreenSize);
        const Rect r = node.RequireComponent<RectTransform>().rect;
        // The rect is in design units while the router works in screen pixels. At a scale of 0.75,
        // a centre at 640 becomes pixel 480.
        const Vec2 at = r.Center() * canvasNode.RequireComponent<Canvas>().scaleFactor;
        // Fails when another node covers this one. A failed ASSERT leaves only Tap, not the
        // calling test, which carries on without the press.
        ASSERT_EQ(router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.GetPath();
        router.PointerDown(1, at);
        router.PointerUp(1, at);
        router.EndFrame();
        rig.clock.Tick(1.0 / 60);
    }
    bool OfferShown() const { return views.IsShown(QuillobardOffer::ViewName); }

    // The order of these members matters: each is initialised from ones above it, the tweener from
    // the rig's clock, the views from the tweener, the router from the root. Destruction runs the
    // other way, so users go before what they use.
    MemoryPreferences prefs;
    ModelRig rig{prefs};  // its gate guards the download
    FakeGate offerGate;   // the menu button's gate
    Tweener tweener{rig.clock};
    ViewManager views{tweener};
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};
    CountingBackHandler menu;
    Node root{"Root"};
    Node& canvasNode = root.CreateChild("Canvas");
    Node& menuLayer = canvasNode.CreateChild("Menu");  // under the popups, as in the menu scene
    Node& popups = canvasNode.CreateChild("Popups");
    InputRouter router{root};
    QuillobardButton* button = nullptr;
    QuillobardOfferPopup popup;
};

TEST_F(QuillobardViewsTest, TheMenuButtonShowsOnlyWhileTheFeatureIsOn) {
    Node& node = button->GetNode();
    EXPECT_FALSE(node.ActiveSelf()) << "hidden until remote configuration turns it on";
    // No clock step follows, so the node must switch within the assignment itself.
    rig.model.FeatureEnabledInRemoteConfig = true;
    EXPECT_TRUE(node.ActiveSelf());
    rig.model.FeatureEnabledInRemoteConfig = false;
    EXPECT_FALSE(node.ActiveSelf());
}

TEST_F(QuillobardViewsTest, TheMenuButtonOpensTheOfferOnlyBehindAPassedGate) {
    rig.model.FeatureEnabledInRemoteConfig = true;
    Tap(button->GetNode());
    EXPECT_EQ(offerGate.asks, 1);
    offerGate.Answer(false);
    // Gives an offer opened by mistake the time to appear before the check.
    Settle();
    EXPECT_FALSE(OfferShown());

    Tap(button->GetNode());
    offerGate.Answer(true);
    Settle();
    EXPECT_TRUE(OfferShown());
}

TEST_F(QuillobardViewsTest, TheDownloadButtonLeadsThroughTheGateToTheStorePage) {
    // Opens the offer through the model's own command, which passes by the menu button's gate and
    // leaves only the download's gate to answer.
    rig.model.ShowOffer.Execute();
    Settle();
    ASSERT_TRUE(OfferShown());

    Tap(popup.download->GetNode());
    EXPECT_EQ(rig.gate.asks, 1);
    rig.gate.Answer(false);
    EXPECT_TRUE(rig.urls.opened.empty()) << "a failed gate opens nothing";

    // The hit test inside Tap also shows that the refusal left the offer open and its button
    // reachable.
    Tap(popup.download->GetNode());
    rig.gate.Answer(true);
    EXPECT_EQ(rig.urls.opened, (std::vector<std::string>{StoreUrl}));
}

TEST_F(QuillobardViewsTest, TheCloseButtonAndTheBackKeyCloseTheOffer) {
    struct Case {
        const char* name;
        bool useBackKey;
    };
    // Both rounds use the same popup, so the second also proves that an offer closed by its button
    // can come back.
    for (const Case c : {Case{"close button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        rig.model.ShowOffer.Execute();
        Settle();
        ASSERT_TRUE(OfferShown());
        if (c.useBackKey) backKey.Click();
        else Tap(popup.close->GetNode());
        Settle();
        EXPECT_FALSE(OfferShown());
        // Being closed for the view manager is not enough; the popup's node must be switched off
        // as well.
        EXPECT_FALSE(popup.root->ActiveSelf());
    }
    EXPECT_EQ(menu.presses, 0) << "the back key went to the offer, not the menu under it";
    backKey.Click();
    EXPECT_EQ(menu.presses, 1) << "a hidden offer no longer takes the back key";
}

TEST_F(QuillobardViewsTest, EveryShowOfferOpensItAgain) {
    for (int i = 0; i < 2; ++i) {
        rig.model.ShowOffer.Execute();
        Settle();
        EXPECT_TRUE(OfferShown());
        popup.offer->Close();
        Settle();
    }
    EXPECT_FALSE(OfferShown());
}

TEST_F(QuillobardViewsTest, PressesOutsideTheCardReachNothingUnderneath) {
    // Without this the button would be hidden and could not be hit anyway, and the check below
    // would prove nothing.
    rig.model.FeatureEnabledInRemoteConfig = true;
    rig.model.ShowOffer.Execute();
    Settle();
    LayoutCanvases(root, ScreenSize);
    const Rect r = button->GetNode().RequireComponent<RectTransform>().rect;
    const Vec2 at = r.Center() * canvasNode.RequireComponent<Canvas>().scaleFactor;
    EXPECT_NE(router.HitTest(at), button->GetNode().GetComponent<PointerHandler>());
}

TEST_F(QuillobardViewsTest, TouchTargetsAreBigEnoughForAGrownUpsThumb) {
    rig.model.FeatureEnabledInRemoteConfig = true;
    rig.model.ShowOffer.Execute();
    Settle();
    LayoutCanvases(root, {1280, 800});  // the reference size: sizes in design pixels
    // The limit of 90 applies to width and height separately, so a wide but flat button fails.
    for (Node* node : {&button->GetNode(), &popup.download->GetNode(), &popup.close->GetNode()}) {
        SCOPED_TRACE(node->GetPath());
        const Rect r = node->RequireComponent<RectTransform>().rect;
        EXPECT_GE(r.w, 90);
        EXPECT_GE(r.h, 90);
    }
}

}  // namespace
}  // namespace td::testing
