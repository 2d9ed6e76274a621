/*
 * Checks that the moment of the first start is written to preferences once, as decimal text, and
 * that a separate flag tells the first start on a device from later ones. Every FirstAppStartTime
 * is built fresh over one shared MemoryPreferences, so what a later object knows has come through
 * the stored text. The clock is a plain number that a test moves by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engagement/analytics/FirstAppStartTime.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

namespace td {
namespace {

constexpr std::string_view kKey = "quorvel.analytics.first_app_start_time";

class FirstAppStartTimeTest : public testing::Test {
protected:
    FirstAppStartTime Make() {
        return FirstAppStartTime(preferences, [this] { return nowMs; });
    }
    LogCapture log;
    MemoryPreferences preferences;
    std::int64_t nowMs = 1700000000123;
};

TEST_F(FirstAppStartTimeTest, NothingStoredReadsAsTheZeroTime) {
    using namespace std::chrono;
    EXPECT_EQ(Make().FirstStartTimeUtc(), FirstAppStartTime::ZeroTime);
    EXPECT_EQ(year_month_day(floor<days>(FirstAppStartTime::ZeroTime)), year{1} / January / 1);
}

TEST_F(FirstAppStartTimeTest, TheFirstStartIsStoredOnceAsDecimalMillisecondsSince1970) {
    Make().Initialize();
    EXPECT_EQ(preferences.GetString(kKey), "1700000000123");
    // A new object reads the text back; the trailing 123 would expose any rounding to whole
    // seconds.
    EXPECT_EQ(Make().FirstStartTimeUtc().time_since_epoch(), std::chrono::milliseconds(1700000000123));

    nowMs += 86'400'000;  // a start one day later
    Make().Initialize();
    EXPECT_EQ(preferences.GetString(kKey), "1700000000123");
}

TEST_F(FirstAppStartTimeTest, ABrokenStoredTimeFailsToReadAndInitializeReplacesIt) {
    // "17000x" and "1e12" begin with digits, so a parser that stops at the first bad character
    // would accept them. The last entry is all digits but exceeds the signed 64-bit maximum of
    // 9223372036854775807.
    const char* broken[] = {"yesterday", "17000x", "", " 1700", "1e12", "99999999999999999999"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        log.Clear();
        preferences.SetString(kKey, text);
        EXPECT_THROW((void)Make().FirstStartTimeUtc(), FormatException);
        Make().Initialize();
        EXPECT_EQ(preferences.GetString(kKey), "1700000000123");
        // One warning is the total for the throwing read and the repair together.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
}

TEST(FirstStartCheckTest, OnlyTheFirstCheckOnADeviceSaysFirstAndTheFlagIsStoredAsOne) {
    MemoryPreferences preferences;
    EXPECT_FALSE(preferences.HasKey("tumbledew.already_started"));
    EXPECT_TRUE(CheckFirstStart(preferences));
    EXPECT_EQ(preferences.GetInt("tumbledew.already_started", -1), 1);
    EXPECT_FALSE(CheckFirstStart(preferences));
    EXPECT_FALSE(CheckFirstStart(preferences));

    preferences.SetInt("tumbledew.already_started", 0);
    EXPECT_TRUE(CheckFirstStart(preferences)) << "a stored 0 reads as not started";
}

}  // namespace
}  // namespace td
