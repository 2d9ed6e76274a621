/*
 * Checks which listed files LateFiles still reports as on their way, using a real folder under the
 * system's temp directory. The fixture rebuilds that folder for each test, the test writes its
 * files there, and only then does Read take the list. Coming must combine three things: the path
 * is listed, it stays inside the folder, and nothing is on disk there yet.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/LateFiles.h"

namespace td {
namespace {

class LateFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. Tests within one process share the
        // path, so it is emptied here as well as in TearDown.
        _root = std::filesystem::temp_directory_path() / ("td_late_" + std::to_string(::getpid()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "pictures");
    }
    void TearDown() override { std::filesystem::remove_all(_root); }
    void Write(const std::string& relative, const std::string& text) {
        // Binary mode keeps the "\r\n" in the list as written. The parent folder must exist
        // already, and SetUp makes only pictures.
        std::ofstream(_root / relative, std::ios::binary) << text;
    }
    std::string Root() const { return _root.string(); }

private:
    std::filesystem::path _root;
};

TEST_F(LateFilesTest, AListedFileIsComingUntilItIsThere) {
    Write("later.txt", "pictures/a.png\npictures/b.png\r\n\n../outside.png\n/abs.png\nsounds/c.ogg");
    Write("pictures/b.png", "here");
    auto late = LateFiles::Read(Root());
    ASSERT_FALSE(late->Empty());

    struct Case { const char* path; bool coming; };
    const Case cases[] = {
        {"pictures/a.png", true},
        {"pictures/b.png", false},  // listed, and already there
        {"sounds/c.ogg", true},     // the last line, without its line end
        {"pictures/z.png", false},  // missing but not listed: never waited for
        {"../outside.png", false},  // could leave the folder
        {"/abs.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(late->Coming(c.path), c.coming);
    }

    // The same object is asked again without a new Read, so the disk must be looked at on the
    // call.
    Write("pictures/a.png", "arrived");
    EXPECT_FALSE(late->Coming("pictures/a.png"));
}

TEST_F(LateFilesTest, WithoutAListNothingIsComing) {
    auto late = LateFiles::Read(Root());
    EXPECT_TRUE(late->Empty());
    EXPECT_FALSE(late->Coming("pictures/a.png"));
}

}  // namespace
}  // namespace td
