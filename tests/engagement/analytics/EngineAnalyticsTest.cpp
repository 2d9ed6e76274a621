/*
 * Checks the local analytics log, where EngineAnalytics appends each event as a JSON line to
 * analytics.jsonl. Tests write through a backend made by Open and read back either the raw text or
 * the events that ReadEvents accepts. Several of them damage or replace the file between two
 * openings, to show that earlier events stay readable and new ones stay whole. Each test works in
 * its own temporary directory, which is removed before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engagement/analytics/EngineAnalytics.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class EngineAnalyticsTest : public testing::Test {
protected:
    EngineAnalyticsTest() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep parallel runs apart. The directory is removed but not
        // created, so the backend has to make the missing path itself.
        dir = fs::temp_directory_path() / fmt::format("td-engine-analytics-{}-{}", ::getpid(), info->name());
        fs::remove_all(dir);
    }
    ~EngineAnalyticsTest() override { fs::remove_all(dir); }

    std::unique_ptr<EngineAnalytics> Open(EngineAnalyticsOptions options = {}) {
        // Each reading of the time moves it on by one millisecond, so stamps show how often the
        // backend asked. Options left at their defaults use the backend's own size bound.
        return std::make_unique<EngineAnalytics>((dir / "data").string(), options, [this] { return nowMs++; });
    }
    std::string Path() const { return (dir / "data" / "analytics.jsonl").string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& event : EngineAnalytics::ReadEvents(Path())) names.push_back(event["name"]);
        return names;
    }
    void AppendRaw(const std::string& text) const {
        // Writes behind the backend's back and adds no newline, so a test can leave an unfinished
        // line. The directory must already exist, hence the tracked event before each use.
        std::ofstream out(Path(), std::ios::app | std::ios::binary);
        out << text;
    }

    LogCapture log;
    fs::path dir;
    std::int64_t nowMs = 1700000000000;
};

TEST_F(EngineAnalyticsTest, EachEventIsOneJsonLineWithItsValuesUnchanged) {
    auto engine = Open();
    engine->TrackEvent("for_moms_shown");
    engine->SetUserId("parent-chosen-7");
    engine->TrackEvent("RateUs_rated", AnalyticsParameters{{"VALUE", std::int32_t{4}},
                                                           {"close_button_enabled", true},
                                                           {"ratio", 0.5},
                                                           {"byte", std::uint8_t{65}},
                                                           {"none", std::monostate{}},
                                                           {"mode", std::string("Feed")}});
    const std::string text = ReadWholeFile(Path()).value_or("");
    const std::string first = R"({"time_ms":1700000000000,"name":"for_moms_shown"})";
    const std::string second =
        R"({"time_ms":1700000000001,"name":"RateUs_rated","user_id":"parent-chosen-7",)"
        R"("params":{"VALUE":4,"close_button_enabled":true,"ratio":0.5,"byte":65,"none":null,"mode":"Feed"}})";
    // Compares raw text, so key order, spacing and the final newline are fixed too. The user id
    // appears only in the event after SetUserId, which itself used up no time stamp: the second
    // event is ...001. A missing value is written as null here.
    EXPECT_EQ(text, first + "\n" + second + "\n");
}

TEST_F(EngineAnalyticsTest, NothingIsWrittenBeforeTheFirstEvent) {
    auto engine = Open();
    engine.reset();
    EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(EngineAnalyticsTest, EventsSurviveAReopenAndAppendAfterTheOldOnes) {
    // The temporary backend is destroyed at the end of this statement, so the first file use is
    // over before the next backend opens it.
    Open()->TrackEvent("a");
    auto engine = Open();
    engine->TrackEvent("b");
    engine->TrackEvent("c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(EngineAnalyticsTest, ATornLastLineIsSkippedAndTheNextEventStaysWhole) {
    Open()->TrackEvent("a");
    AppendRaw(R"({"time_ms":17000000,"name":"cut sh)");  // as a crash mid-write leaves it
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));

    // The cut line has no newline. Event b must start on a line of its own, or it would be glued
    // to the fragment and skipped with it.
    Open()->TrackEvent("b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"})) << ReadWholeFile(Path()).value_or("");
}

TEST_F(EngineAnalyticsTest, LinesThatAreNotEventsAreSkipped) {
    Open()->TrackEvent("a");
    // Covers an empty line, valid JSON that is not an object, and text that does not parse. The
    // leading newline makes the empty line, since the event before it already ended its own.
    AppendRaw("\n[1,2]\nnot json\n\"text\"\n");
    Open()->TrackEvent("b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EngineAnalyticsTest, PastTheSizeBoundTheFileIsRotatedAndOnlyOneOldCopyKept) {
    EngineAnalyticsOptions options;
    options.maxFileBytes = 200;
    auto engine = Open(options);
    // Each line takes 44 bytes with its newline, so four fit in 200 bytes (176) and a fifth would
    // make 220. Forty events therefore force many rotations. The two-digit padding makes text
    // order match number order for the comparison below.
    for (int i = 0; i < 40; ++i) engine->TrackEvent(fmt::format("event_{:02}", i));

    EXPECT_LE(fs::file_size(Path()), 200u);
    EXPECT_LE(fs::file_size(Path() + ".1"), 200u);
    EXPECT_FALSE(fs::exists(Path() + ".2"));
    auto names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "event_39");
    for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << "oldest first, none repeated";
    EXPECT_LT(names.size(), 40u) << "older copies are dropped";

    // A fresh start keeps rotating from the size already on disk.
    auto again = Open(options);
    again->TrackEvent("event_40");
    EXPECT_LE(fs::file_size(Path()), 200u);
    EXPECT_EQ(Names().back(), "event_40");
}

TEST_F(EngineAnalyticsTest, AnUnwritableDirectoryLogsOnceAndDropsEvents) {
    fs::create_directories(dir);
    // A regular file now occupies the directory's path, so the events file cannot be created
    // beneath it. Both events fail, but the second adds no further warning.
    std::ofstream(dir / "data") << "a file where the directory should be";
    auto engine = Open();
    engine->TrackEvent("a");
    engine->TrackEvent("b");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(EngineAnalyticsTest, ALinkOrAFifoAtTheEventsFileIsMovedAsideAndNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool fifo;
    };
    for (const Case& c : {Case{"a link", false}, Case{"a FIFO", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same directory, so what the link case moved aside must be gone before
        // the FIFO case starts.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const fs::path victim = dir / "victim.txt";
        std::ofstream(victim) << "someone else's";
        // Opening a FIFO for writing normally blocks until someone reads from it, so a backend
        // that simply opened this path could hang.
        if (c.fifo) ASSERT_EQ(::mkfifo(Path().c_str(), 0644), 0);
        else fs::create_symlink(victim, Path());
        auto engine = Open();
        engine->TrackEvent("a");
        EXPECT_EQ(ReadWholeFile(victim.string()), "someone else's");
        // symlink_status looks at the path itself. Plain status would follow a link to the victim,
        // report a regular file and let the link case pass wrongly.
        EXPECT_EQ(fs::symlink_status(Path()).type(), fs::file_type::regular);
        EXPECT_EQ(Names(), std::vector<std::string>{"a"});
        EXPECT_TRUE(fs::exists(fs::symlink_status(Path() + ".not-a-file")));
    }
}

}  // namespace
}  // namespace td
