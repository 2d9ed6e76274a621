/*
 * Checks the two text parsers that steer a run. ParseCommandLine fills an AppOptions and returns
 * false with a message when it refuses an argument. ParseScript returns its commands sorted by
 * time and collects a numbered problem for each bad line while carrying on with the rest. The
 * tests pair accepted input with tables of refused input, so ranges and required values are held
 * from both sides.
 */
#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"
#include "engine/platform/Script.h"

namespace td {
namespace {

TEST(CommandLineTest, ReadsTheHarnessOptions) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--size", "1024x768", "--seconds", "3", "--screenshot-every", "0.5:out/shots",
                                  "--report", "r.json", "--lang", "ru", "--dev", "--log", "l.txt", "--data-dir", "d",
                                  "--audio-out", "a.wav"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.seconds, 3.0);
    // The single argument "0.5:out/shots" is split at the colon into a period in seconds and a
    // directory. The refused list below has the forms with no directory and with a period of zero.
    EXPECT_EQ(o.screenshotEvery, 0.5);
    EXPECT_EQ(o.screenshotDir, "out/shots");
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.lang, "ru");
    EXPECT_TRUE(o.dev);
    // Accepted here among the other options, while the same option on its own is refused below.
    EXPECT_EQ(o.audioOut, "a.wav");
}

TEST(CommandLineTest, ReadsTheGrownUpsControls) {
    AppOptions none;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({}, none, error));
    EXPECT_FALSE(none.childLock);
    // -1 marks an absent option and must stay distinct from 0, which is a valid value a caller can
    // pass.
    EXPECT_EQ(none.dailyLimitMinutes, -1) << "without the option the setting decides";
    AppOptions o;
    ASSERT_TRUE(ParseCommandLine({"--child-lock", "--daily-limit", "1"}, o, error)) << error;
    EXPECT_TRUE(o.childLock);
    EXPECT_EQ(o.dailyLimitMinutes, 1);
    // The same options object is parsed into again, so the 0 has to overwrite the 1 from before.
    ASSERT_TRUE(ParseCommandLine({"--daily-limit", "0"}, o, error)) << error;
    EXPECT_EQ(o.dailyLimitMinutes, 0);
}

TEST(CommandLineTest, RefusesWhatItDoesNotUnderstand) {
    // Some entries sit just past a limit: 1441 is one more than the 1440 minutes of a day. "3s"
    // and "15m" begin with a valid number, so the whole argument has to be numeric. "10x10" has
    // the right form but is still refused as a size.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "big"}, {"--size", "10x10"}, {"--size"}, {"--seconds", "-1"}, {"--seconds", "3s"},
        {"--screenshot-every", "1"}, {"--screenshot-every", "0:dir"}, {"--wat"}, {"--no-render"},
        {"--daily-limit"}, {"--daily-limit", "-1"}, {"--daily-limit", "1441"}, {"--daily-limit", "15m"},
        {"--audio-out", "a.wav"},
    };
    for (auto& args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        AppOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error));
        // A refusal without a message would leave the user with nothing to act on.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScriptTest, ReadsCommandsInTimeOrder) {
    std::vector<std::string> problems;
    // The drag at 2 is written before the tap at 1.5 to show the sorting. The text also holds a
    // comment, a blank line, a Windows line ending and a last line with no newline, none of which
    // may count as a problem.
    auto commands = ParseScript(
        "# a test run\n"
        "at 2 drag 100 200 300 400 0.5\n"
        "at 1.5 tap 640 400\r\n"
        "\n"
        "at 3 key back\n"
        "at 4 screenshot out/menu.png\n"
        "at 5 quit\n"
        "at 6 close",
        problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ(commands[0].from, (Vec2{640, 400}));
    EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Drag);
    // A drag lists its start point, its end point and then its duration in seconds.
    EXPECT_EQ(commands[1].to, (Vec2{300, 400}));
    EXPECT_DOUBLE_EQ(commands[1].duration, 0.5);
    EXPECT_EQ(commands[3].file, "out/menu.png");
    EXPECT_EQ(commands[4].kind, ScriptCommand::Kind::Quit);
    EXPECT_EQ(commands[5].kind, ScriptCommand::Kind::Close);
}

TEST(ScriptTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    std::vector<std::string> problems;
    // Seven bad lines come before one good one. The "nan" time is refused like the others; it
    // compares false with every number, so it could not be sorted among the commands.
    auto commands = ParseScript(
        "at 1 tap 1\n"
        "at x quit\n"
        "at 1 fly\n"
        "tap 1 2\n"
        "at 1 drag 1 2 3 4 -1\n"
        "at 1 key home\n"
        "at nan quit\n"
        "at 9 quit\n",
        problems);
    ASSERT_EQ(commands.size(), 1u);
    // The number is the line's place in the source text, counted from 1 with the skipped lines
    // included.
    EXPECT_EQ(commands[0].line, 8);
    ASSERT_EQ(problems.size(), 7u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(problems[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(problems[6].rfind("line 7:", 0), 0u);
}

TEST(ScriptTest, FingersGoDownMoveAndLiftByTheirId) {
    std::vector<std::string> problems;
    auto commands = ParseScript(
        "at 0 down 1 20 300\n"
        "at 0.5 move 1 40 310 0.25\n"
        "at 1 up 1\n"
        "at 1 tap 10 10\n",
        problems);
    EXPECT_TRUE(problems.empty());
    using K = ScriptCommand::Kind;
    std::vector<std::pair<K, int>> seen;
    for (auto& c : commands) seen.emplace_back(c.kind, c.finger);
    // The lift and the tap share time 1 and must keep the order in which they were written.
    EXPECT_EQ(seen, (std::vector<std::pair<K, int>>{{K::FingerDown, 1}, {K::FingerMove, 1}, {K::FingerUp, 1}, {K::Tap, 0}}))
        << "tap is finger 0";
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].from, (Vec2{20, 300}));
    EXPECT_EQ(commands[1].to, (Vec2{40, 310}));
    EXPECT_DOUBLE_EQ(commands[1].duration, 0.25);

    // Finger ids must be whole numbers, with -1 and 32 both out of range. A move needs a duration
    // that is not negative, and a missing or extra value spoils the line.
    const char* bad[] = {"at 0 down 1 20", "at 0 down -1 1 1", "at 0 down 32 1 1", "at 0 down 1.5 1 1",
                         "at 0 move 1 2 3", "at 0 move 1 2 3 -1", "at 0 up", "at 0 up x", "at 0 up 1 2"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        // Emptied so that the count below belongs to this line alone.
        problems.clear();
        EXPECT_TRUE(ParseScript(line, problems).empty());
        EXPECT_EQ(problems.size(), 1u);
    }
}

// Found by fuzz/ScriptFuzz.cpp: "tap 6e40 400" used to give a tap at infinity.
TEST(ScriptTest, PointsPastAFloatAreRefusedNotMadeInfinite) {
    std::vector<std::string> problems;
    // The largest float is about 3.4028e38, so 3.4e38 still fits while 6e40 and -1e39 do not. The
    // second line shows that the end point of a drag is checked too, and for negative values.
    auto commands = ParseScript(
        "at 1 tap 6e40 400\n"
        "at 2 drag 0 0 1 -1e39 0.5\n"
        "at 3 tap 3.4e38 -3.4e38\n"
        "at 4 drag 1 2 3 4 1e300\n",
        problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 2:", 0), 0u);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_FLOAT_EQ(commands[0].from.x, 3.4e38f);
    EXPECT_FLOAT_EQ(commands[0].from.y, -3.4e38f);
    EXPECT_DOUBLE_EQ(commands[1].duration, 1e300);  // a time, not a point: a double is enough
}

}  // namespace
}  // namespace td
