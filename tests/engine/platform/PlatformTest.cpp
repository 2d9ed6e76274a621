#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"
#include "engine/platform/Script.h"

namespace td {
namespace {

TEST(CommandLineTest, ReadsTheHarnessOptions) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--size", "1024x768", "--seconds", "3", "--screenshot-every", "0.5:out/shots",
                                  "--report", "r.json", "--lang", "ru", "--dev", "--log", "l.txt", "--data-dir", "d"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.seconds, 3.0);
    EXPECT_EQ(o.screenshotEvery, 0.5);
    EXPECT_EQ(o.screenshotDir, "out/shots");
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.lang, "ru");
    EXPECT_TRUE(o.dev);
}

TEST(CommandLineTest, ReadsTheGrownUpsControls) {
    AppOptions none;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({}, none, error));
    EXPECT_FALSE(none.childLock);
    EXPECT_EQ(none.dailyLimitMinutes, -1) << "without the option the setting decides";
    AppOptions o;
    ASSERT_TRUE(ParseCommandLine({"--child-lock", "--daily-limit", "1"}, o, error)) << error;
    EXPECT_TRUE(o.childLock);
    EXPECT_EQ(o.dailyLimitMinutes, 1);
    ASSERT_TRUE(ParseCommandLine({"--daily-limit", "0"}, o, error)) << error;
    EXPECT_EQ(o.dailyLimitMinutes, 0);
}

TEST(CommandLineTest, RefusesWhatItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "big"}, {"--size", "10x10"}, {"--size"}, {"--seconds", "-1"}, {"--seconds", "3s"},
        {"--screenshot-every", "1"}, {"--screenshot-every", "0:dir"}, {"--wat"}, {"--no-render"},
        {"--daily-limit"}, {"--daily-limit", "-1"}, {"--daily-limit", "1441"}, {"--daily-limit", "15m"},
    };
    for (auto& args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        AppOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScriptTest, ReadsCommandsInTimeOrder) {
    std::vector<std::string> problems;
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
    EXPECT_EQ(commands[5].kind, ScriptCommand::Kind::Close);
    EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ(commands[0].from, (Vec2{640, 400}));
    EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Drag);
    EXPECT_EQ(commands[1].to, (Vec2{300, 400}));
    EXPECT_DOUBLE_EQ(commands[1].duration, 0.5);
    EXPECT_EQ(commands[3].file, "out/menu.png");
    EXPECT_EQ(commands[4].kind, ScriptCommand::Kind::Quit);
}

TEST(ScriptTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    std::vector<std::string> problems;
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
    EXPECT_EQ(commands[0].line, 8);
    ASSERT_EQ(problems.size(), 7u);
    EXPECT_EQ(problems[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(problems[6].rfind("line 7:", 0), 0u);
}

// Found by fuzz/ScriptFuzz.cpp: "tap 6e40 400" used to give a tap at infinity.
TEST(ScriptTest, PointsPastAFloatAreRefusedNotMadeInfinite) {
    std::vector<std::string> problems;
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
