#pragma once
// Where the game's content is when no --assets is given: an installed program finds it under the
// prefix's share/tumbledew, a build tree through the assets link beside its binary. The program
// carries no path of the machine it was built on.
#include <filesystem>
#include <string>

namespace td {

// The places looked at, in order, for a program in programDir; the first holding a manifest.json
// wins. The last one is where an installed program expects it, named when nothing is found.
std::filesystem::path FindAssetsDir(const std::filesystem::path& programDir);

}  // namespace td
