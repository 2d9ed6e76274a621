/*
 * Checks how named views are shown and hidden, with fades that run on a virtual clock. The manager
 * starts its fades through the tweener, so alpha and the active flag change only as the clock
 * advances, while the logical shown state changes at once. Each test looks at both sides of that
 * gap.
 */
#include <gtest/gtest.h>

#include "engine/ui/ViewManager.h"

namespace td {
namespace {

struct ViewsFixture : ::testing::Test {
    ViewsFixture() {
        // Three views share one category and Gate gets another, so hiding a category can be
        // checked against a view outside it.
        for (auto name : {"Top", "Shadows", "Feed"}) {
            auto& n = canvas.CreateChild(name);
            n.AddComponent<RectTransform>();
            views.Register(name, "MainMenu", n);
        }
        auto& gate = canvas.CreateChild("Gate");
        gate.AddComponent<RectTransform>();
        views.Register("Gate", "Popup", gate);
    }
    FrameScheduler clock;
    Tweener tweener{clock};
    ViewManager views{tweener};
    Node canvas{"Canvas"};
};

TEST_F(ViewsFixture, ShowFadesInAndComesToTheFront) {
    views.Show("Shadows");
    Node& shadows = *views.Find("Shadows");
    EXPECT_TRUE(shadows.ActiveSelf());
    // The canvas has four children and Shadows was made second, at index 1; index 3 is the last
    // place, in front of the others.
    EXPECT_EQ(shadows.SiblingIndex(), 3);
    EXPECT_FLOAT_EQ(shadows.RequireComponent<CanvasGroup>().alpha, 0);
    clock.Advance(ViewManager::FadeSeconds);
    EXPECT_FLOAT_EQ(shadows.RequireComponent<CanvasGroup>().alpha, 1);
}

TEST_F(ViewsFixture, HidingACategoryLeavesOthersAndDeactivatesAfterTheFade) {
    views.Show("Top", false);
    views.Show("Gate", false);
    views.HideCategory("MainMenu");
    EXPECT_FALSE(views.IsShown("Top"));
    EXPECT_TRUE(views.Find("Top")->ActiveSelf());  // still fading out
    EXPECT_FALSE(views.Find("Top")->RequireComponent<CanvasGroup>().interactable);
    // The extra 0.02 s is a little more than one 1/60 s frame, leaving room for the step that ends
    // the fade and deactivates the node.
    clock.Advance(ViewManager::FadeSeconds + 0.02);
    EXPECT_FALSE(views.Find("Top")->ActiveSelf());
    EXPECT_TRUE(views.IsShown("Gate"));
}

TEST_F(ViewsFixture, ShowingDuringAHideWins) {
    views.Show("Feed", false);
    views.Hide("Feed");
    clock.Advance(0.1);
    views.Show("Feed");
    // Long enough for a leftover hide to finish, which would deactivate the node or pull its alpha
    // back down.
    clock.Advance(1.0);
    EXPECT_TRUE(views.Find("Feed")->ActiveSelf());
    EXPECT_FLOAT_EQ(views.Find("Feed")->RequireComponent<CanvasGroup>().alpha, 1);
}

}  // namespace
}  // namespace td
