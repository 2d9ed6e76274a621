// Draws the week chart of a known week offscreen at a tablet's and a phone's size, saves the
// pictures to look at, and measures each bar's height in the drawn pixels.
#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engagement/playtime/views/WeekChart.h"
#include "engine/scene/DrawList.h"
#include "tests/common/OffscreenShots.h"

namespace td {
namespace {

constexpr std::int64_t Day = 86'400;

struct FakeWall {
    std::int64_t now = 20'000 * Day + 18 * 3600;
    PlayClock Clock() {
        return {[this] { return now; }, [](std::int64_t t) { return static_cast<int>(t / Day); }};
    }
};

// Each colour channel may differ by up to 6 of 255, which absorbs rounding in the drawing; alpha
// is not compared. A channel of 0.5 rounds to 128, so bytes from 122 to 134 match.
bool Near(const std::uint8_t* px, Color c) {
    auto close = [](std::uint8_t v, float f) { return std::abs(static_cast<int>(v) - static_cast<int>(std::lround(f * 255))) <= 6; };
    return close(px[0], c.r) && close(px[1], c.g) && close(px[2], c.b);
}

TEST(WeekChartShotTest, BarsAreAsTallAsTheMinutesPlayed) {
    // The last argument, 0, keeps a driver already set in the environment; otherwise the dummy
    // driver lets SDL run without a display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    FakeWall wall;
    PlayRecordFile record("");
    // Gives 17:00 on the chosen day, an hour before the wall's time, so today's 45-minute session
    // ends at 17:45 and does not reach into the future.
    auto at = [&](int daysAgo) { return wall.now - daysAgo * Day - 3600; };
    record.Append({"Feed", "element_set_1", at(6), at(6) + 1800, 30 * 60, 5});
    record.Append({"Maze", "forest", at(3), at(3) + 900, 15 * 60, 2});
    // Shares its day with the Maze session and is recorded after it, yet its part is expected at
    // the foot of the bar: the parts do not follow the order of the record.
    record.Append({"Feed", "element_set_2", at(3), at(3) + 600, 10 * 60, 2});
    record.Append({"Popit", "rect", at(0), at(0) + 2700, 45 * 60, 0});
    MemoryPreferences preferences;
    preferences.SetInt(PlayTimeModel::LimitKey, 30);
    PlayTimeModel playTime(record, preferences, wall.Clock());
    // Minutes a bar of each day should stand for, split by game as drawn from the bottom up.
    const std::vector<std::vector<std::pair<std::string, double>>> expected = {
        {{"Feed", 30}}, {}, {}, {{"Feed", 10}, {"Maze", 15}}, {}, {}, {{"Popit", 45}}};

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tumbledew-week-chart";
    std::filesystem::create_directories(folder);
    for (Vec2 size : {Vec2{1024, 768}, Vec2{2340, 1080}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        testing::OffscreenScreen screen(size, "week");
        ASSERT_TRUE(screen.Ready());
        FrameScheduler clock;
        Tweener tweener(clock);
        ViewManager views(tweener);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons(backKey);
        // The scene is declared after the screen, tweener and views, so it is destroyed before
        // them.
        Node root("Scene");
        Node& canvasNode = root.CreateChild("Canvas");
        auto& canvas = canvasNode.AddComponent<Canvas>();
        UiRect(canvasNode);
        testing::BuildStandInMenu(canvasNode);
        Node& popups = CreateStretchedChild(canvasNode, "Popups");
        WeekChart chart = BuildWeekChartPopup(popups, {playTime, views, backButtons, tweener, nullptr, {}});
        views.Show(WeekChart::Name, false);
        // Gives any tween on this clock a second to finish before the bars are measured.
        clock.Advance(1);
        // The longest day sets the scale, so 45 minutes fill the plot. The conversion to pixels
        // below divides by the same 45.
        ASSERT_EQ(chart.presenter->ScaleMinutes(), 45);

        // Layout must come before drawing, as it sets the rects that the bars are later measured
        // by.
        LayoutCanvases(root, size);
        screen.Draw(root);
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4));
        // RGBA32 lays the bytes out as red, green, blue, alpha on any machine, as Near reads them.
        // Rows have no padding, so pixel (x, y) starts at byte (y * w + x) * 4.
        ASSERT_EQ(SDL_RenderReadPixels(screen.Sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0);
        screen.Save((folder / fmt::format("week-{}x{}.png", w, h)).string());

        const float pixelsPerMinute = WeekChartPresenter::PlotHeight / 45.0f * canvas.scaleFactor;
        Node* plot = chart.root->FindChild("Panel")->FindChild("Plot");
        ASSERT_NE(plot, nullptr);
        for (size_t day = 0; day < 7; ++day) {
            SCOPED_TRACE(fmt::format("bar {}", day));
            const Rect bar = plot->FindChild(fmt::format("Bar.{}", day))->RequireComponent<RectTransform>().rect;
            const int x = static_cast<int>((bar.x + bar.w / 2) * canvas.scaleFactor);
            // The bottom edge is just past the bar, so the last row inside is one less: an edge at
            // 500.4 gives row 499. From there y climbs through the parts and carries on from one
            // to the next.
            int y = static_cast<int>(std::floor((bar.y + bar.h) * canvas.scaleFactor)) - 1;  // the bar's foot
            for (auto& [game, minutes] : expected[day]) {
                // A seam between two parts may blend over a pixel row.
                for (int seam = 0; seam < 2 && y > 0 && !Near(&pixels[static_cast<size_t>((y * w + x) * 4)], GameChartColor(game)); ++seam)
                    --y;
                int run = 0;
                while (y >= 0 && Near(&pixels[static_cast<size_t>((y * w + x) * 4)], GameChartColor(game))) {
                    ++run;
                    --y;
                }
                EXPECT_NEAR(run, minutes * pixelsPerMinute, 3) << game;
            }
            // Nothing of any game's colour above the bar's top.
            int above = y - 2;
            // y already stands on the first row that did not match, and two more rows are passed
            // to clear a blended edge. On a day without play the loop above does not run, so this
            // looks just above the foot and shows that no bar was drawn.
            const std::uint8_t* px = &pixels[static_cast<size_t>((above * w + x) * 4)];
            for (const char* game : {"Feed", "Maze", "Popit"}) EXPECT_FALSE(Near(px, GameChartColor(game))) << game;
        }
    }
}

}  // namespace
}  // namespace td
