// The speech clip index: any index.json gives files inside the language's folder, or none; every
// entry refused is a warning.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/tts/ClipBank.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The folder is shared by setup, the runs and the exit handler. Setup calls this before it
// registers the handler, so the static path is constructed first and is destroyed after the
// handler has used it.
fs::path& Root() {
    static fs::path root;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    // The index is rewritten on every run, so a memory-backed folder is preferred where there is
    // one.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // mkdtemp replaces the X's in place, so the name has to be a writable string.
    std::string dir = (base / "tumbledew-fuzz-clips-XXXXXX").string();
    if (!::mkdtemp(dir.data())) td::fuzz::Failed("mkdtemp", "no temp folder for the clip index", __FILE__, 0);
    Root() = dir;
    fs::create_directories(Root() / "en");
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Root(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const std::string_view text = fuzz::Text(data, size);
    const bool pastTheCap = fuzz::AlsoPastTheCap(data, size);
    const std::string padded = pastTheCap ? fuzz::PastTheCap(text, MaxContentIndexBytes) : std::string();
    {
        const std::string_view bytes = pastTheCap ? std::string_view(padded) : text;
        // The enclosing block closes the stream, which flushes the index to disk before the bank
        // reads it.
        std::ofstream file(Root() / "en" / std::string(ClipBank::IndexFileName), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path folder = Root() / "en";
    std::vector<std::string> loaded;
    // The loader records the paths it is asked for and returns no clip, so the checks see what
    // would be read without decoding audio.
    ClipBank bank(Root(), [&](const std::string& path) {
        loaded.push_back(path);
        return std::shared_ptr<AudioClip>();
    });

    // The lookup of an empty utterance makes the bank read the index, so the count taken after it
    // holds the warnings from loading, before the lookups below.
    fuzz::TakeLogCount();
    (void)bank.Find("en", "");
    const fuzz::LogCount log = fuzz::TakeLogCount();
    TD_FUZZ_CHECK(log.blank == 0, "no empty log lines");
    if (pastTheCap) {
        TD_FUZZ_CHECK(log.warnings == 1, "an index past the cap is one warning");
        TD_FUZZ_CHECK(loaded.empty(), "an index past the cap offers no clips");
        return 0;
    }

    // With exceptions off, broken JSON gives a discarded value, which is not an object either, so
    // both cases share the check below.
    const auto index = nlohmann::json::parse(text, nullptr, false);
    if (!index.is_object()) {
        TD_FUZZ_CHECK(log.warnings == 1, "an index that is no object is one warning");
        return 0;
    }
    size_t refused = 0;
    for (const auto& [utterance, value] : index.items()) {
        const std::optional<fs::path> found = bank.Find("en", utterance);
        // The expected answer is worked out from the JSON itself: an entry counts as usable when
        // it is a string that passes the bank's file name test. The type test comes first because
        // get_ref throws on other types.
        const bool usable = value.is_string() && ClipBank::IsSafeFileName(value.get_ref<const std::string&>());
        if (!usable) {
            ++refused;
            TD_FUZZ_CHECK(!found, "a refused file is never offered");
            continue;
        }
        TD_FUZZ_CHECK(found && found->parent_path() == folder, "clips stay in the language's folder");
        TD_FUZZ_CHECK(found->filename() == value.get_ref<const std::string&>(), "the file as listed");
        // Forgets earlier requests, so the size check below counts this utterance's loads alone.
        loaded.clear();
        TD_FUZZ_CHECK(!bank.Clip("en", utterance), "the loader has nothing");
        TD_FUZZ_CHECK(loaded.size() <= 1, "a file is decoded at most once");
        for (const std::string& path : loaded) TD_FUZZ_CHECK(fs::path(path).parent_path() == folder, "read inside");
    }
    // For {"a": 5, "b": []} both values are refused, so loading must have logged exactly two
    // warnings.
    TD_FUZZ_CHECK(log.warnings == refused, "each refused entry is a warning");
    return 0;
}
