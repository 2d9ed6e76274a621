/*
 * Checks small view components by attaching them to bare nodes, calling them by hand and reading
 * back the node's scale, parent, log or state. Sprite tests get their node from one helper, which
 * makes a picture of a given pixel size. The animator tests drive time themselves, through a
 * scheduler or by reading the start position, so nothing waits on a real clock.
 */
#include <gtest/gtest.h>

#include "engine/scene/ViewUtilities.h"

namespace td {
namespace {

Node& SpriteNode(Node& root, float widthPx, float heightPx) {
    auto& n = root.CreateChild("Picture");
    auto& r = n.AddComponent<SpriteRenderer>();
    auto texture = std::make_shared<PixelTexture>(static_cast<int>(widthPx), static_cast<int>(heightPx));
    r.sprite = Sprite::FromTexture(texture, "p");  // 100 px a unit
    return n;
}

// The box is the component's default, 4 x 4 units. A 200 x 100 picture is 2 x 1 units, so the
// width allows a factor of 2 and the height 4; the smaller one is used for both axes and gives 4 x
// 2.
TEST(ViewUtilitiesTest, ScalerForSpriteFitsTheBoxKeepingProportions) {
    struct Case {
        float w, h;  // pixels
        Vec2 fitted;  // world units
    };
    const Case cases[] = {{200, 100, {4, 2}}, {100, 200, {2, 4}}, {300, 300, {4, 4}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.w);
        Node root;
        auto& n = SpriteNode(root, c.w, c.h);
        auto& scaler = n.AddComponent<ScalerForSprite>();
        scaler.DoScale();
        EXPECT_NEAR(n.LocalScale().x * c.w / 100, c.fitted.x, 1e-5);
        EXPECT_NEAR(n.LocalScale().y * c.h / 100, c.fitted.y, 1e-5);
    }
}

TEST(ViewUtilitiesTest, SpriteScalerBlendsWidthAndHeight) {
    Node root;
    auto& n = SpriteNode(root, 200, 100);  // 2 x 1 units
    auto& scaler = n.AddComponent<SpriteScaler>();
    scaler.scale = 3;
    // At 0 the scale sets the width: 3 units over a width of 2 is a factor of 1.5. At 1 it sets
    // the height, and 3 over 1 is a factor of 3.
    scaler.widthOrHeight = 0;
    scaler.DoScale();
    EXPECT_FLOAT_EQ(n.LocalScale().x * 2, 3);  // three units wide
    scaler.widthOrHeight = 1;
    // The node still carries the 1.5 from the first call; the new factor must replace it, since
    // multiplying the two would give 4.5.
    scaler.DoScale();
    EXPECT_FLOAT_EQ(n.LocalScale().y * 1, 3);  // three units high
}

TEST(ViewUtilitiesTest, MenuButtonsGoToTheTabletLayoutUpTo1Point4) {
    Node root;
    auto& tablet = root.CreateChild("Tablet");
    tablet.AddComponent<RectTransform>();
    auto& phone = root.CreateChild("Phone");
    phone.AddComponent<RectTransform>();
    auto& buttons = tablet.CreateChild("Buttons");
    auto& rt = buttons.AddComponent<RectTransform>();
    rt.anchoredPosition = {30, 40};
    auto& size = root.AddComponent<MainMenuButtonSize>();
    size.tablet = &tablet;
    size.phone = &phone;
    size.buttons = &buttons;
    // Just over the limit the buttons go to the phone node, and their old offset of (30, 40) is
    // reset so that they sit at the new parent's anchor.
    size.Apply(1.41f);
    EXPECT_EQ(buttons.Parent(), &phone);
    EXPECT_EQ(rt.anchoredPosition, (Vec2{0, 0}));
    LogCapture log;
    // The limit itself still counts as tablet.
    size.Apply(1.4f);
    EXPECT_EQ(buttons.Parent(), &tablet);
    EXPECT_TRUE(log.Contains("Aspect Ratio: 1.4"));
}

TEST(ViewUtilitiesTest, ExitButtonQuitsOnTheFirstTapOnly) {
    Node root;
    auto& button = root.AddComponent<Button>();
    auto& exit = root.AddComponent<ExitButton>();
    int quits = 0;
    exit.Bind(button, [&] { ++quits; });
    LogCapture log;
    // Clicks the button directly, with no router; the second click must not reach the quit
    // callback again.
    button.Click();
    button.Click();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(log.Contains("Trying exiting the application..."));
}

TEST(ViewUtilitiesTest, GetPathStartsAtTheRoot) {
    Node game("Game");
    auto& card = game.CreateChild("Board").CreateChild("Card");
    EXPECT_EQ(SceneObjectExtensions::GetPath(card), "/Game/Board/Card");
    EXPECT_EQ(SceneObjectExtensions::GetPath(game), "/Game");
}

}  // namespace
}  // namespace td

#include "engine/scene/Animator.h"

namespace td {
namespace {

TEST(AnimatorTest, ATriggerPlaysOnceThenTheLoopResumes) {
    // Declared before the node, so the scheduler outlives the animator bound to it.
    FrameScheduler clock;
    Node node("Hint");
    auto& animator = node.AddComponent<Animator>();
    std::vector<std::string> poses;
    animator.AddState({"Idle", 1.0, true, [&](Node&, float t) { poses.push_back("idle " + std::to_string(int(t * 10))); }});
    animator.AddState({"Blink", 0.5, false, [&](Node& n, float t) { n.SetLocalScale({1 + t, 1 + t}); }});
    animator.Bind(clock);
    clock.Advance(0.25, 0.25);
    animator.SetTrigger("Blink");
    // The trigger switches the state at once, before any time passes.
    EXPECT_EQ(animator.CurrentState(), "Blink");
    clock.Advance(0.5, 0.25);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    // The half second covers all of Blink's 0.5 s. The pose gets the share of the state played,
    // not seconds, so the last t is 1 and the scale 1 + 1 = 2.
    EXPECT_FLOAT_EQ(node.LocalScale().x, 2);  // the trigger's last pose was applied
}

TEST(AnimatorTest, RandomStartSpreadsCopiesOverTheCycle) {
    // One generator serves all three nodes, so each start is a further draw; building it anew
    // inside the loop would give equal starts.
    Random random(3);
    std::vector<float> starts;
    for (int i = 0; i < 3; ++i) {
        Node node;
        auto& animator = node.AddComponent<Animator>();
        animator.AddState({"Sway", 2.0, true, nullptr});
        node.AddComponent<RandomAnimatorStart>().Start(random);
        starts.push_back(animator.NormalizedTime());
    }
    EXPECT_NE(starts[0], starts[1]);
    EXPECT_NE(starts[1], starts[2]);
}

}  // namespace
}  // namespace td
