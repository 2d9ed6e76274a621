#include "app/AssetLocation.h"

#include <array>
#include <system_error>

namespace td {

std::filesystem::path FindAssetsDir(const std::filesystem::path& programDir) {
    namespace fs = std::filesystem;
    const fs::path installed = programDir / ".." / "share" / "tumbledew";
    // "assets" beside the program: a build tree's link to the sources, or a browser build's root.
    const std::array candidates{installed, programDir / "assets", programDir / ".." / "assets"};
    for (const auto& candidate : candidates) {
        std::error_code ignored;
        if (!fs::exists(candidate / "manifest.json", ignored)) continue;
        auto resolved = fs::weakly_canonical(candidate, ignored);
        return resolved.empty() ? candidate : resolved;
    }
    return installed.lexically_normal();
}

}  // namespace td
