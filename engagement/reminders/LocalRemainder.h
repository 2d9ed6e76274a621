#pragma once
// The reminders that invite the child back: at every start the ones scheduled by the last start are
// cancelled and three new ones are scheduled 1, 3 and 5 days ahead, so a child who plays every day
// never sees one. The ids of the scheduled ones are kept in the preferences.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engagement/reminders/LocalPush.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"

namespace td {

class LocalRemainder {
public:
    static constexpr const char* ScheduledKey = "tumbledew.local_remainder.scheduled";
    static constexpr const char* HeaderTerm = "push_local_remainder_header";
    static constexpr const char* TextTermPrefix = "push_local_remainder_";  // + 1, 2 or 3
    static constexpr int TextCount = 3;
    static constexpr std::array<int, 3> DaysAhead{1, 3, 5};

    using NowFn = std::function<DateTimeOffset()>;

    // All must outlive the service; `now` reads the device's local date and time.
    LocalRemainder(ILocalPushService& push, IPreferences& preferences, const Localization& localization,
                   IRandom& random, NowFn now = LocalNow);

    // Once per start: cancels the last start's reminders and schedules the new ones.
    void Initialize();

    // The ids under ScheduledKey, in stored order.
    std::vector<int> SavedIds() const;
    // "7,8,9" (or ",,7,") -> the ids; pieces that are not decimal integers are logged and skipped.
    static std::vector<int> ParseIds(const std::string& stored);

private:
    void Record(int id);

    ILocalPushService& _push;
    IPreferences& _preferences;
    const Localization& _localization;
    IRandom& _random;
    NowFn _now;
};

}  // namespace td
