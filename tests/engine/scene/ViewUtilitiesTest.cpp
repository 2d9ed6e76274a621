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
    scaler.widthOrHeight = 0;
    scaler.DoScale();
    EXPECT_FLOAT_EQ(n.LocalScale().x * 2, 3);  // three units wide
    scaler.widthOrHeight = 1;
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
    size.Apply(1.41f);
    EXPECT_EQ(buttons.Parent(), &phone);
    EXPECT_EQ(rt.anchoredPosition, (Vec2{0, 0}));
    LogCapture log;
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
