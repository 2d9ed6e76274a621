// The host's duties towards the machine it runs on: a check run opens nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/EngineHost.h"

namespace td {
namespace {

namespace fs = std::filesystem;

TEST(EngineHostTest, AHeadlessRunLogsALinkInsteadOfHandingItToTheDesktop) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("td-host-{}", ::getpid());
    fs::create_directories(dir);
    // A stand-in for the desktop's opener that leaves a mark when it is run.
    const fs::path opener = dir / "xdg-open", mark = dir / "opened";
    std::ofstream(opener) << "#!/bin/sh\necho \"$@\" > '" << mark.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    AppOptions options;
    options.headless = true;
    EngineHost host(options);
    LogCapture log;
    std::vector<bool> answers;
    auto answer = host.OpenUrl("https://example.org/store").Subscribe([&](bool opened) { answers.push_back(opened); });
    EXPECT_EQ(answers, std::vector<bool>{true}) << "to its caller, the link is handled";
    EXPECT_TRUE(log.ContainsSubstring("'https://example.org/store' is not opened"));
    EXPECT_FALSE(fs::exists(mark)) << "the desktop's opener was run";

    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace td
