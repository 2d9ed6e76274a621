/*
 * Sorts sessions into seven day buckets by game and ranks the games over the whole week. One
 * helper counts both the recorded sessions and the open one, so both follow the same rules. The
 * allowance is not filled in here.
 */
#include "engagement/playtime/WeekSummary.h"

#include <algorithm>

namespace td {

double DayPlay::Total() const {
    double total = 0;
    for (auto& [game, s] : seconds) total += s;
    return total;
}

WeekSummary SummariseWeek(const std::vector<PlaySession>& sessions, int today,
                          const std::function<int(std::int64_t)>& localDay, const PlaySession* extra) {
    WeekSummary week;
    for (int i = 0; i < 7; ++i) week.days[static_cast<size_t>(i)].day = today - 6 + i;
    std::map<std::string, double> byGame;
    auto count = [&](const PlaySession& s) {
        // With today at 20000, day 19994 gives offset 0 and today gives 6.
        int offset = localDay(s.start) - (today - 6);
        if (offset < 0 || offset > 6 || s.seconds <= 0) return;
        week.days[static_cast<size_t>(offset)].seconds[s.game] += s.seconds;
        byGame[s.game] += s.seconds;
    };
    for (auto& s : sessions) count(s);
    if (extra) count(*extra);
    std::vector<std::pair<std::string, double>> ranked(byGame.begin(), byGame.end());
    // The map hands the games over in name order and the sort is stable, so equal times stay
    // alphabetical.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; });
    for (size_t i = 0; i < ranked.size() && i < 3; ++i) week.favourites.push_back(ranked[i].first);
    week.todaySeconds = week.days.back().Total();
    return week;
}

}  // namespace td
