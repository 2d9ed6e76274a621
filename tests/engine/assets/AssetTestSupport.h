/*
 * Gives a store test its own assets folder, filled through Write and Copy and deleted when the
 * object goes out of scope. The folder name comes from the process id and the running test, so it
 * can only be created inside a test.
 */
#pragma once
// A throwaway assets folder for store tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace td::testing_assets {

// Two objects alive at once in the same test would share one path, and the second would empty the
// folder of the first. Use them one after the other.
class TempAssets {
public:
    TempAssets() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _path = std::filesystem::temp_directory_path() /
                ("td_assets_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Clears what an interrupted run may have left under the same name, so that the test
        // starts from an empty folder.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::string Root() const { return _path.string(); }
    void Write(const std::string& relative, const std::string& bytes) const {
        auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends and zero bytes exactly as given.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void Copy(const std::string& from, const std::string& relative) const {
        auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path _path;
};

}  // namespace td::testing_assets
