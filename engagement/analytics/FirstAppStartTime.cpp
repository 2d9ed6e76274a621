/*
 * Keeps two independent first-run records in the preferences: the time of the first start, as
 * decimal text, and a flag saying the app has started before. Initialize reads the time through
 * FirstStartTimeUtc and goes on to StoreCurrentTime only when that gives ZeroTime or throws
 * FormatException, so any other stored time is kept.
 */
#include "engagement/analytics/FirstAppStartTime.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

FirstAppStartTime::FirstAppStartTime(IPreferences& preferences, UtcClock clock)
    : _preferences(preferences), _clock(std::move(clock)) {
    TD_ASSERT(_clock, "FirstAppStartTime needs a clock; pass SystemUtcMillis");
}

FirstAppStartTime::TimePoint FirstAppStartTime::FirstStartTimeUtc() const {
    if (!_preferences.HasKey(PreferenceKey)) return ZeroTime;
    const std::string text = _preferences.GetString(PreferenceKey);
    std::int64_t millis = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, millis);
    // from_chars stops at the first character it cannot use, so reaching the end is checked as
    // well: "123abc" yields 123 but stops early and is rejected.
    if (text.empty() || error != std::errc() || stop != end)
        throw FormatException("the first start time '" + text + "' is not a decimal integer");
    return TimePoint{std::chrono::milliseconds{millis}};
}

void FirstAppStartTime::StoreCurrentTime() {
    _preferences.SetString(PreferenceKey, std::to_string(_clock()));
    _preferences.Save();
}

void FirstAppStartTime::Initialize() {
    try {
        if (FirstStartTimeUtc() != ZeroTime) return;
    } catch (const FormatException& e) {
        // The true time is lost either way; a fresh one keeps later readers working.
        Log::Warning("FirstAppStartTime: {}; storing the current time instead", e.what());
    }
    StoreCurrentTime();
}

bool CheckFirstStart(IPreferences& preferences) {
    // Read before the write below, which runs on every call; a second call gives false even within
    // the same run.
    const bool alreadyStarted = preferences.GetBool(AlreadyStartedPreferenceKey, false);
    preferences.SetBool(AlreadyStartedPreferenceKey, true);
    preferences.Save();
    return !alreadyStarted;
}

}  // namespace td
