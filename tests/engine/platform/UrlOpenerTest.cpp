/*
 * Runs OpenUrlWithDesktop against small shell scripts and checks what it reports. FakeOpener
 * writes an executable script to the temporary directory, and Answer starts it and ticks a frame
 * clock until the subscriber is called.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace td {
namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open: a shell script with the given body.
std::string FakeOpener(const std::string& name, const std::string& body) {
    fs::path path = fs::path(::testing::TempDir()) / ("td-opener-" + name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// Steps frames until the opener has answered; the child is a real process, so this bounds the
// wait by the wall clock instead of sleeping.
std::optional<bool> Answer(const std::string& program, double patience, const std::string& url = "https://example.org/tip") {
    FrameScheduler clock;
    std::optional<bool> answer;
    auto s = OpenUrlWithDesktop(url, clock, {program, patience}).Subscribe([&](bool ok) { answer = ok; });
    // If twenty seconds pass without an answer the result stays empty, which equals neither true
    // nor false, so the caller's check fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < giveUp) clock.Tick(1.0 / 60);
    return answer;
}

TEST(UrlOpenerTest, TheOpenersExitSaysWhetherThePageOpened) {
    struct Case {
        const char* name;
        std::string program;
        double patience;
        bool opened;
    };
    // With a patience of 1e9 the script's exit decides; with 0 the opener that sleeps for a second
    // counts as success while it still runs.
    const Case cases[] = {
        {"opened", FakeOpener("ok", "exit 0"), 1e9, true},
        {"no browser for https", FakeOpener("fails", "exit 3"), 1e9, false},
        {"no opener installed", "/nonexistent/xdg-open", 1e9, false},
        {"still running: a browser in the foreground", FakeOpener("stays", "exec sleep 1"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answer(c.program, c.patience), c.opened);
    }
}

TEST(UrlOpenerTest, TheAddressIsOneArgumentNeverShellText) {
    const fs::path out = fs::path(::testing::TempDir()) / "td-opener-args";
    fs::remove(out);
    // printf repeats its format for each argument, so the script records the argument count and
    // then every argument, each closed by a bar. A split or expanded address would change that
    // text.
    const std::string program = FakeOpener("args", "printf '%s|' \"$#\" \"$@\" > '" + out.string() + "'");
    ASSERT_EQ(Answer(program, 1e9, "https://example.org/a?b=1;c=$(id)"), true);
    std::ifstream in(out);
    std::string seen((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(seen, "1|https://example.org/a?b=1;c=$(id)|");
}

}  // namespace
}  // namespace td
