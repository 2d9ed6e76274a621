// The asset manifest: any bytes give entries with unique keys and files that stay inside the
// assets folder, or nothing with a reason; every skipped entry is a warning.
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include "engine/assets/AssetManifest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    // Starts non-empty so that the later check on an accepted manifest proves Parse clears the
    // reason itself.
    std::string error = "stale";
    // Drops lines counted earlier, so the next count covers this Parse alone.
    fuzz::TakeLogCount();
    const std::optional<AssetManifest> manifest = AssetManifest::Parse(fuzz::Text(data, size), error);
    const fuzz::LogCount log = fuzz::TakeLogCount();
    TD_FUZZ_CHECK(log.blank == 0, "no empty log lines");
    if (!manifest) {
        TD_FUZZ_CHECK(!error.empty(), "a refused manifest says why");
        return 0;
    }
    TD_FUZZ_CHECK(error.empty(), "an accepted manifest has no reason");
    std::unordered_set<std::string> keys;
    for (const AssetEntry& entry : manifest->Entries()) {
        TD_FUZZ_CHECK(!entry.key.empty() && keys.insert(entry.key).second, "keys are unique and not empty");
        // Compares addresses, so Find has to return the stored entry itself, not an equal one;
        // this is why the loop takes entries by reference.
        TD_FUZZ_CHECK(manifest->Find(entry.key) == &entry, "a key finds its entry");
        TD_FUZZ_CHECK(AssetManifest::IsSafeRelativePath(entry.file), "files stay inside the assets folder");
        // A second opinion that does not rely on the manifest's own path test: "a/../../b"
        // normalises to "../b", whose first part is "..", and would fail.
        const std::filesystem::path normal = std::filesystem::path(entry.file).lexically_normal();
        TD_FUZZ_CHECK(normal.is_relative() && !normal.empty() && *normal.begin() != "..", "no way up and out");
        TD_FUZZ_CHECK(std::isfinite(entry.pixelsPerUnit) && entry.pixelsPerUnit > 0, "a usable pixel density");
        // The result is dropped; the lookup runs just to show that no label the parser accepted
        // makes it crash.
        for (const std::string& label : entry.labels) (void)manifest->WithLabel(label, entry.type);
    }
    return 0;
}
