#pragma once
// First-start bookkeeping: when the app first started, and whether this start is the first.
#include <chrono>
#include <string_view>

#include "engagement/analytics/UtcClock.h"
#include "engine/core/Preferences.h"

namespace td {

class FirstAppStartTime {
public:
    static constexpr std::string_view PreferenceKey = "quorvel.analytics.first_app_start_time";
    using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;
    // What FirstStartTimeUtc reads as when nothing is stored: 0001-01-01 00:00 UTC.
    static constexpr TimePoint ZeroTime{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};

    explicit FirstAppStartTime(IPreferences& preferences, UtcClock clock = SystemUtcMillis);

    // Stores the current time when none is stored yet; later starts leave it alone. A stored text
    // that is not a number is logged and replaced by the current time.
    void Initialize();

    // The stored time, or ZeroTime. Throws FormatException when the stored text is not a decimal integer.
    TimePoint FirstStartTimeUtc() const;
    // Stores the current UTC time as decimal milliseconds since 1970-01-01 00:00 UTC, and saves.
    void StoreCurrentTime();

private:
    IPreferences& _preferences;
    UtcClock _clock;
};

inline constexpr std::string_view AlreadyStartedPreferenceKey = "tumbledew.already_started";

// The first-start check: reads "tumbledew.already_started" (false when absent), then stores it
// as true and saves. True when the flag read was false, so true once per device.
bool CheckFirstStart(IPreferences& preferences);

}  // namespace td
