/*
 * Pins the exact text the editor analytics backend writes to the log, and the event names the
 * dashboards match. The fixture calls the backend through the IAnalyticsService reference and
 * reads the result back from a LogCapture. An event with parameters becomes a header with a count,
 * one numbered line per parameter and a closing rule, while an event without them is a single
 * line. Two table tests outside the fixture check value formatting and event names directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engagement/Analytics.h"
#include "engine/core/Log.h"

namespace td {
namespace {

using Lines = std::vector<std::string>;

// The parentheses matter: they ask for 58 copies of the dash. With braces the two values would be
// read as a list of characters and give a two-character string.
const std::string kRule(58, '-');

class AnalyticsTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so line indexes count from the test's own first
    // event.
    LogCapture log;
    GameAnalyticsEditorMock backend;
    IAnalyticsService& analytics = backend;  // games only see the interface
};

TEST_F(AnalyticsTest, AnEventWithoutParametersIsOneLine) {
    analytics.TrackEvent(GameAnalyticsEventNames::RoundStarted);
    EXPECT_EQ(log.Lines(), (Lines{"GameAnalytics: event = 'round_started'"}));
}

TEST_F(AnalyticsTest, NullParametersLogNothing) {
    // The cast picks the pointer overload. A null pointer drops the whole event, name included,
    // whereas the overload without parameters still logs the name.
    analytics.TrackEvent("round_started", static_cast<const AnalyticsParameters*>(nullptr));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnalyticsTest, ParametersAreListedInTheOrderGivenAndClosedByARule) {
    const AnalyticsParameters parameters = {
        {"mode", std::string("puzzle")},
        {"round", std::int32_t{3}},
        {"sound", true},
        {"mode", std::string("again")},  // a repeated key is kept, not merged
    };
    analytics.TrackEvent("game_mode_started", parameters);
    EXPECT_EQ(log.Lines(), (Lines{
                               "GameAnalytics: event = 'game_mode_started', params count = 4",
                               "param #01 'mode' = 'puzzle'",
                               "param #02 'round' = '3'",
                               "param #03 'sound' = 'True'",
                               "param #04 'mode' = 'again'",
                               kRule,
                           }));
    // Six lines: one header, four parameters and one rule, each logged as its own Info entry.
    EXPECT_EQ(log.Count(LogLevel::Info), 6u);
}

TEST_F(AnalyticsTest, ThePointerAndReferenceFormsLogTheSame) {
    const AnalyticsParameters parameters = {{"id", std::string("cake")}};
    analytics.TrackEvent("thanks_all", parameters);
    // This is a copy, so it survives the Clear below, which leaves the second call's lines alone
    // in the capture.
    auto byReference = log.Lines();
    log.Clear();
    analytics.TrackEvent("thanks_all", &parameters);
    EXPECT_EQ(log.Lines(), byReference);
}

TEST_F(AnalyticsTest, EmptyParametersStillLogTheHeaderAndRule) {
    analytics.TrackEvent("for_moms_shown", AnalyticsParameters{});
    EXPECT_EQ(log.Lines(), (Lines{"GameAnalytics: event = 'for_moms_shown', params count = 0", kRule}));
}

TEST_F(AnalyticsTest, PositionsPastNineKeepTwoDigits) {
    AnalyticsParameters parameters;
    for (int i = 1; i <= 12; ++i) parameters.emplace_back("k" + std::to_string(i), std::int32_t{i});
    analytics.TrackEvent("many", parameters);
    auto lines = log.Lines();
    // One header, twelve parameters and one rule make 14 lines, so lines[i] holds parameter i for
    // 1 to 12. The assert stops the test before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "GameAnalytics: event = 'many', params count = 12");
    EXPECT_EQ(lines[1], "param #01 'k1' = '1'");
    EXPECT_EQ(lines[9], "param #09 'k9' = '9'");
    EXPECT_EQ(lines[10], "param #10 'k10' = '10'");
    EXPECT_EQ(lines[12], "param #12 'k12' = '12'");
    EXPECT_EQ(lines[13], kRule);
}

TEST(AnalyticsValueTest, EachKindOfValuePrintsAsExpected) {
    struct Case {
        const char* what;
        AnalyticsValue value;
        const char* text;
    };
    // The byte 65 would come out as the letter A if it were printed as a character. Text is
    // wrapped in std::string because a bare literal is a pointer, which can convert to bool. A
    // missing value and an empty string print alike.
    const Case cases[] = {
        {"true", true, "True"},
        {"false", false, "False"},
        {"int32", std::int32_t{-42}, "-42"},
        {"int64", std::int64_t{1234567890123}, "1234567890123"},
        {"uint8 as a number, not a character", std::uint8_t{65}, "65"},
        {"float", 1.5f, "1.5"},
        {"double", 0.25, "0.25"},
        {"string", std::string("hello world"), "hello world"},
        {"empty string", std::string(), ""},
        {"no value", std::monostate{}, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(AnalyticsValueText(test.value), test.text);
    }
}

TEST_F(AnalyticsTest, SetUserIdIsLogged) {
    analytics.SetUserId("child-7");
    EXPECT_EQ(log.Lines(), (Lines{"GameAnalytics: user id set to 'child-7'"}));
}

// Dashboards match these names exactly, typos included.
TEST(AnalyticsEventNamesTest, NamesAreTheExactStringsTheDashboardsUse) {
    namespace N = GameAnalyticsEventNames;
    struct Case {
        std::string name;
        const char* expected;
    };
    // ThanksCake and Thanks("cake") must give the same text, so a fixed name and a built one land
    // on the same dashboard entry. ThanksCanceled adds its suffix after the id.
    const Case cases[] = {
        {N::GameModeSelected, "game_mode_selected"},
        {N::RoundStarted, "round_started"},
        {N::ParentGateShown, "Parent_gate_shown"},
        {N::ParentGateInvalidCode, "Parent_gate_invalid_code"},
        {N::RateUsOpenGooglePlay, "RateUs_open_GooglePlay"},
        {N::RateUsOpenAppstore, "RateUs_open_Appstore"},
        {N::ReviewNotSupportedGooglePlay, "review_not_supported_googleplay"},
        {N::ThanksCoffe, "thanks_coffe"},
        {N::ThanksCake, "thanks_cake"},
        {N::Thanks("cake"), "thanks_cake"},
        {N::ThanksCanceled("cake"), "thanks_cake_canceled"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expected);
        EXPECT_EQ(test.name, test.expected);
    }
}

}  // namespace
}  // namespace td
