// The per-frame figures the benchmarks read: --frame-times, its CSV, and the report's percentiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/AtomicFile.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Report.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Owns a directory for one test and removes it with all its contents on destruction. The 64 random
// bits in the name keep test processes running side by side out of each other's files.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        _path = fs::temp_directory_path() / fmt::format("tumbledew-frames-{:08x}{:08x}", random(), random());
        fs::create_directories(_path);
    }
    ~TempDir() {
        // The overload taking an error code is used because a destructor must not throw; a failed
        // removal is ignored.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string File(std::string_view name) const { return (_path / name).string(); }

private:
    fs::path _path;
};

// A newline at the end adds no empty last entry: "a\nb\n" gives two lines, so the sizes checked
// below are the header plus one per frame.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(FrameTimesTest, TheOptionTakesAFileAndWantsOne) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--frame-times", "out/frames.csv", "--report", "r.json"}, o, error)) << error;
    EXPECT_EQ(o.frameTimes, "out/frames.csv");
    EXPECT_EQ(o.report, "r.json");

    AppOptions missing;
    // The option stands last with no value after it, and the message has to name it.
    EXPECT_FALSE(ParseCommandLine({"--headless", "--frame-times"}, missing, error));
    EXPECT_NE(error.find("--frame-times"), std::string::npos) << error;
}

TEST(FrameTimesTest, OneLineAFrameInOrderStreamedAndPutInPlaceAtTheEnd) {
    TempDir dir;
    // The "out" directory does not exist yet, so streaming has to create it.
    const std::string path = dir.File("out/f.csv");
    RunReport report;
    ASSERT_TRUE(report.StreamFrameTimes(path));
    report.AddFrame(120.04, 2500.0, 1.0 / 60, 2100.0);
    report.AddFrame(80.0, 3100.55, 2.0 / 60);  // thread time not measured
    report.AddFrame(95.5, 1800.0, 3.0 / 60, 1700.7);
    EXPECT_FALSE(fs::exists(path)) << "a run killed now must leave no half file at the path";
    ASSERT_TRUE(report.FinishFrameTimes());
    // An unreadable file becomes empty text, so the size check below fails cleanly instead of
    // reading an empty optional.
    auto lines = Lines(ReadWholeFile(path).value_or(""));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "frame,game_s,update_us,frame_cpu_us,frame_thread_us");
    // Game time has four decimals, so 1/60 becomes 0.0167; the microsecond columns have one, so
    // 120.04 becomes 120.0.
    EXPECT_EQ(lines[1], "1,0.0167,120.0,2500.0,2100.0");
    // The unmeasured thread time leaves its column empty, and the trailing comma keeps five
    // columns in the row.
    EXPECT_EQ(lines[2], "2,0.0333,80.0,3100.6,");
    EXPECT_EQ(lines[3], "3,0.0500,95.5,1800.0,1700.7");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(FrameTimesTest, APlantedLinkAtTheTempFileIsNotWrittenThrough) {
    TempDir dir;
    const std::string path = dir.File("f.csv"), victim = dir.File("victim");
    ASSERT_TRUE(WriteFileAtomically(victim, "someone else's"));
    // Simply opening the .tmp name for writing would follow this link and replace the victim's
    // text, which is why that text is compared at the end.
    fs::create_symlink(victim, path + ".tmp");
    RunReport report;
    ASSERT_TRUE(report.StreamFrameTimes(path));
    report.AddFrame(1, 2, 1.0 / 60);
    ASSERT_TRUE(report.FinishFrameTimes());
    EXPECT_EQ(ReadWholeFile(victim), "someone else's");
    // The header and the single frame.
    EXPECT_EQ(Lines(ReadWholeFile(path).value_or("")).size(), 2u);
}

// The report keeps no samples (a soak of millions of frames stays flat): its percentiles still come
// close to the exact order statistics.
TEST(FrameTimesTest, TheReportsPercentilesComeWithinHalfAPercentOfTheExactOnes) {
    // A fixed seed repeats the same samples on every run with the same library.
    std::mt19937 random(11);
    std::lognormal_distribution<float> frameMicros(7.5f, 0.6f);  // about 1.8 ms, a long tail
    PercentileSketch sketch;
    std::vector<float> all;
    for (int i = 0; i < 400'000; ++i) {
        // One sample in a thousand, 400 in all, is tiny: too few to move the percentiles much, but
        // enough to feed the sketch values below 1.
        const float v = i % 1000 == 0 ? 0.4f : frameMicros(random);  // a few below a microsecond
        sketch.Add(v);
        all.push_back(v);
    }
    const nlohmann::json exact = Percentiles(all), sketched = sketch.ToJson();
    for (auto key : {"p50", "p95", "p99"}) {
        SCOPED_TRACE(key);
        // The tolerance is relative: for a median near 1800 it is about 9 microseconds, and it
        // widens for the larger p99.
        EXPECT_NEAR(sketched[key].get<float>(), exact[key].get<float>(), 0.005f * exact[key].get<float>());
    }
    EXPECT_EQ(sketched["max"], exact["max"]);
    EXPECT_EQ(sketch.Count(), all.size());
}

TEST(FrameTimesTest, PercentilesAreOrderStatisticsOfTheSortedSample) {
    std::vector<float> values(100);
    for (int i = 0; i < 100; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    // Shuffled so that the result is right only if Percentiles orders the values itself.
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    auto p = Percentiles(values);
    // The figures fit the index p × (n - 1) rounded to the nearest: 0.5 × 99 = 49.5 gives index
    // 50, which holds 51, and 0.95 × 99 = 94.05 gives index 94, which holds 95.
    EXPECT_EQ(p["p50"], 51.0f);
    EXPECT_EQ(p["p95"], 95.0f);
    EXPECT_EQ(p["p99"], 99.0f);
    EXPECT_EQ(p["max"], 100.0f);

    // An empty sample has no order statistics; each key is still present and reads 0.
    auto none = Percentiles({});
    for (auto key : {"p50", "p95", "p99", "max"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(none[key], 0);
    }
}

TEST(FrameTimesTest, TheReportKeepsItsFieldsAndGainsP99) {
    RunReport report;
    // Frame i takes 10 × i microseconds, so the last of the ten, i = 9, sets the maximum of 90.
    for (int i = 0; i < 10; ++i) report.AddFrame(i, 10 * i, i / 60.0);
    auto j = report.ToJson();
    for (auto field : {"frame_cpu_us", "update_us"}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(j.contains(field));
        for (auto key : {"p50", "p95", "p99", "max"}) EXPECT_TRUE(j[field].contains(key)) << key;
    }
    EXPECT_EQ(j["frames"], 10);
    EXPECT_EQ(j["frame_cpu_us"]["max"], 90.0f);
}

TEST(FrameTimesTest, FrameCpuIsTheThreadsTimeWallTimeStandsBesideItAndIdleSpansMakeAShare) {
    RunReport report;
    report.AddFrame(10, 5000, 1.0 / 60, 900);  // a frame slowed by other programs: 5 ms wall, 0.9 ms CPU
    report.AddFrame(10, 3000, 2.0 / 60);       // thread time unknown: the wall time stands in
    report.AddFrame(10, 4000, 3.0 / 60, 800);
    // Drawn frames are counted apart from AddFrame: three frames were added, one was drawn.
    report.CountDrawn();
    auto j = report.ToJson();
    // Percentiles come from the report's fixed-memory sketch: within half a percent; the max exact.
    EXPECT_NEAR(j["frame_cpu_us"]["p50"].get<float>(), 900.0f, 4.5f);
    // The CPU samples are 900, 3000 and 800, with the second taken from wall time. Sorted, the
    // middle one is 900 and the largest 3000, while the wall maximum stays 5000.
    EXPECT_EQ(j["frame_cpu_us"]["max"], 3000.0f);
    EXPECT_NEAR(j["frame_wall_us"]["p50"].get<float>(), 4000.0f, 20.0f);
    EXPECT_EQ(j["frame_wall_us"]["max"], 5000.0f);
    EXPECT_EQ(j["frames_drawn"], 1);
    EXPECT_TRUE(j["idle_cpu_pct"].is_null()) << "no idle span yet";

    report.AddIdleSpan(1500, 100000);
    report.AddIdleSpan(500, 100000);
    report.AddIdleSpan(-1, 100000);  // CPU time unknown: the span is left out, not counted as free
    j = report.ToJson();
    // 1500 + 500 microseconds of CPU over 200000 of idle time is 1 percent. Counting the third
    // span would raise the idle time to 0.3 seconds and lower the share.
    EXPECT_DOUBLE_EQ(j["idle_cpu_pct"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(j["idle_seconds"].get<double>(), 0.2);
}

}  // namespace
}  // namespace td
