#pragma once
// A fresh folder under the system's temp directory, removed with everything in it at the end.
#include <fmt/format.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace td::testing {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "tumbledew-test") {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() / fmt::format("{}-{:08x}{:08x}", prefix, random(), random());
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(std::string_view name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace td::testing
