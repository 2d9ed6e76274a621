/*
 * Checks that parsing a configuration drops bad entries one by one, while an unusable document or
 * file yields an empty configuration. Where a LogCapture is open, the warnings are counted as
 * well, so a silent refusal fails the test.
 */
#include "app/AppConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/AtomicFile.h"

#include "engine/core/Log.h"

namespace td {
namespace {

TEST(AppConfigTest, KeepsStringsAndHttpsAddressesOnly) {
    LogCapture log;
    // Three of the five entries are refused: an http address, a file address and a number where a
    // string belongs. Each reads back as an empty string and costs one warning, hence the 3 below.
    // The note is kept although it is no address, so the https rule does not apply to every key.
    auto config = AppConfig::Parse(R"({"rate_app_url": "https://example.org/app", "tip_page_url": "http://example.org/tip",
                                        "remote_config_url": "file:///etc/passwd", "analytics_collector_url": 7,
                                        "note": "kept"})");
    EXPECT_EQ(config.Get(AppConfig::StoreUrl), "https://example.org/app");
    EXPECT_EQ(config.Get(AppConfig::TipUrl), "");
    EXPECT_EQ(config.Get(AppConfig::RemoteConfigUrl), "");
    EXPECT_EQ(config.Get(AppConfig::CollectorUrl), "");
    EXPECT_EQ(config.Get("note"), "kept");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
}

TEST(AppConfigTest, ABrokenOrMissingFileConfiguresNothing) {
    // An empty text, an array, a cut-off object and a null: the root must be a complete JSON
    // object, and each failure warns once.
    for (auto text : {"", "[1, 2]", "{\"rate_app_url\": ", "null"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_TRUE(AppConfig::Parse(text).values.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
    EXPECT_TRUE(AppConfig::Load("/nonexistent/config.json").values.empty());
}

TEST(AppConfigTest, AFileTooLargeOrThatIsAFifoIsRefusedWithOneWarning) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("td-config-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string huge = (dir / "huge.json").string(), fifo = (dir / "fifo.json").string();
    // Valid JSON, so only the size can refuse it.
    ASSERT_TRUE(WriteFileAtomically(huge, "{\"note\": \"" + std::string(MaxConfigBytes, 'x') + "\"}"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // loader that simply opened the path would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {huge, fifo}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_TRUE(AppConfig::Load(path).values.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.ContainsSubstring("refused"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
