/*
 * Checks how a list of sessions becomes seven days of play time per game, with the favourites
 * ranked by their time over the week. Sessions are placed by whole UTC days, so each expected
 * total can be added up by hand.
 */
#include "engagement/playtime/WeekSummary.h"

#include <gtest/gtest.h>

namespace td {
namespace {

constexpr std::int64_t Day = 86'400;
int UtcDay(std::int64_t t) { return static_cast<int>(t / Day); }

TEST(WeekSummaryTest, SplitsTheLastSevenDaysByGameAndRanksTheFavourites) {
    const int today = 20'000;
    auto at = [&](int daysAgo) { return (today - daysAgo) * Day + 10 * 3600; };
    const std::vector<PlaySession> sessions = {
        {"Feed", "", at(7), at(7) + 600, 600, 1},     // eight days ago: outside the week
        {"Feed", "", at(6), at(6) + 300, 300, 1},
        {"Maze", "", at(6), at(6) + 120, 120, 1},
        {"Feed", "", at(3), at(3) + 60, 60, 1},
        {"Popit", "", at(1), at(1) + 900, 900, 1},
        {"Memory", "", at(0), at(0) + 30, 30, 1},
        {"Houses", "", at(0), at(0) + 10, 0, 0},      // opened and left at once: no time
    };
    // The session still open is passed apart from the recorded ones: its 45 s join Memory's 30 s
    // to make today's 75.
    const PlaySession open{"Memory", "", at(0) + 100, at(0) + 100, 45, 0};
    const WeekSummary week = SummariseWeek(sessions, today, UtcDay, &open);
    EXPECT_EQ(week.days.front().day, today - 6);
    EXPECT_EQ(week.days.back().day, today);
    const double totals[] = {420, 0, 0, 60, 0, 900, 75};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(week.days[i].Total(), totals[i]);
    }
    EXPECT_DOUBLE_EQ(week.days[0].seconds.at("Maze"), 120);
    EXPECT_EQ(week.days[6].seconds.count("Houses"), 0u);
    // Popit has 900 s, Feed 300 + 60 = 360, Maze 120 and Memory 75, so the list stops at three.
    // Counting Feed's 600 s from outside the week would put it first, with 960.
    EXPECT_EQ(week.favourites, (std::vector<std::string>{"Popit", "Feed", "Maze"}));
    EXPECT_DOUBLE_EQ(week.todaySeconds, 75);
}

TEST(WeekSummaryTest, AnEmptyRecordGivesAnEmptyWeek) {
    const WeekSummary week = SummariseWeek({}, 100, UtcDay);
    for (auto& d : week.days) EXPECT_DOUBLE_EQ(d.Total(), 0);
    EXPECT_TRUE(week.favourites.empty());
}

}  // namespace
}  // namespace td
