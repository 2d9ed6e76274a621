/*
 * Drives the colour source on a hand-advanced clock and checks when it publishes a colour and
 * where its picks come from. SetActive decides whether the current pick shows through Color, while
 * CurrentColor has a pick even when switched off. ChangeColor picks again, and two calls within
 * the same second of the clock agree. The last test covers the HTML colour parser with which the
 * palette checks are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "games/puzzle/ColoredElementLogic.h"

namespace td {
namespace {

TEST(ColoredElementLogicTest, NoColourUntilSwitchedOn) {
    FrameScheduler clock;
    ColoredElementLogic logic(clock);
    EXPECT_FALSE(logic.IsActive().Value());
    EXPECT_FALSE(logic.Color().Value().has_value());
    EXPECT_TRUE(logic.CurrentColor().has_value());

    std::vector<std::optional<Color>> seen;
    auto s = logic.Color().Subscribe([&](const std::optional<Color>& c) { seen.push_back(c); });
    logic.SetActive.Execute(true);
    logic.SetActive.Execute(true);
    logic.SetActive.Execute(false);
    // Subscribing delivers the current empty value, switching on adds the colour and switching off
    // adds empty again. The second Execute(true) changes nothing, so it adds no fourth entry.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], logic.CurrentColor());
    EXPECT_FALSE(seen[2].has_value());
}

TEST(ColoredElementLogicTest, PicksComeFromThePaletteAndAgreeWithinASecond) {
    FrameScheduler clock;
    ColoredElementLogic logic(clock);
    const auto palette = logic.Palette();
    ASSERT_EQ(palette.size(), 7u);
    EXPECT_EQ(palette[0], *ParseHtmlColor("#E31E25"));
    EXPECT_EQ(palette[6], *ParseHtmlColor("#924885"));

    std::set<size_t> picked;
    for (int second = 0; second < 200; ++second) {
        clock.Advance(0.1);  // second + 0.1
        logic.ChangeColor();
        auto first = logic.CurrentColor();
        clock.Advance(0.8);  // second + 0.9
        logic.ChangeColor();
        EXPECT_EQ(logic.CurrentColor(), first);
        // Reaches the next whole second, from where the pick may differ.
        clock.Advance(0.1);
        auto it = std::find(palette.begin(), palette.end(), *first);
        ASSERT_NE(it, palette.end());
        picked.insert(static_cast<size_t>(it - palette.begin()));
    }
    // Over 200 seconds each palette entry must come up at least once, so picks stuck on part of
    // the palette fail here.
    EXPECT_EQ(picked.size(), 7u);
}

TEST(ColoredElementLogicTest, AnEmptyPaletteGivesNoColourEvenWhenOn) {
    FrameScheduler clock;
    ColoredElementLogic logic(clock);
    logic.SetActive.Execute(true);
    logic.ClearColors();
    logic.ChangeColor();
    EXPECT_FALSE(logic.CurrentColor().has_value());
    EXPECT_FALSE(logic.Color().Value().has_value());
    logic.AddColor(Color{0, 0, 1, 1});
    logic.ChangeColor();
    EXPECT_EQ(logic.Color().Value(), (Color{0, 0, 1, 1}));
}

TEST(ColorTest, ParsesHtmlColours) {
    auto c = ParseHtmlColor("#FF8000");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->r, 1.0f);
    EXPECT_FLOAT_EQ(c->g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c->b, 0.0f);
    EXPECT_FLOAT_EQ(c->a, 1.0f);
    // A missing hash, four or seven digits and the non-hex G are refused.
    for (auto bad : {"", "FF8000", "#FF80", "#GG8000", "#FF8000F"}) EXPECT_FALSE(ParseHtmlColor(bad)) << bad;
}

}  // namespace
}  // namespace td
