#pragma once
// The last seven local days of the play record, as the parents' corner shows them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engagement/playtime/PlayRecord.h"

namespace td {

struct DayPlay {
    int day = 0;                           // days since 1970-01-01, local
    std::map<std::string, double> seconds;  // by game
    double Total() const;
};

struct WeekSummary {
    std::array<DayPlay, 7> days;         // oldest first; the last is today
    std::vector<std::string> favourites;  // up to three games, most played first
    double todaySeconds = 0;
    std::optional<int> todayAllowanceMinutes;  // none: no limit today
};

// Sessions are counted on the day they started; extra (the open session) is counted as well.
WeekSummary SummariseWeek(const std::vector<PlaySession>& sessions, int today,
                          const std::function<int(std::int64_t)>& localDay, const PlaySession* extra = nullptr);

}  // namespace td
