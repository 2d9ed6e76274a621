// The sound index: any bytes give the entries that have a file; everything else is an error line.
#include <nlohmann/json.hpp>

#include "audio/sfx/SoundBank.h"
#include "engine/core/AtomicFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const std::string_view text = fuzz::Text(data, size);
    fuzz::TakeLogCount();
    const SoundIndex index = SoundIndex::Parse(text, "fuzzed index");
    const fuzz::LogCount log = fuzz::TakeLogCount();
    TD_FUZZ_CHECK(log.blank == 0, "no empty log lines");
    if (fuzz::AlsoPastTheCap(data, size)) {
        const std::string path = fuzz::WriteTempFile("index.json", fuzz::PastTheCap(text, MaxContentIndexBytes));
        TD_FUZZ_CHECK(SoundIndex::ReadFile(path).Entries().empty(), "an index past the cap has no sounds");
        TD_FUZZ_CHECK(fuzz::TakeLogCount().errors == 1, "an index past the cap is one error line");
    }
    for (const auto& [name, entry] : index.Entries()) {
        TD_FUZZ_CHECK(!entry.file.empty(), "every entry has a file");
        TD_FUZZ_CHECK(index.Find(name) == &entry, "a name finds its entry");
    }

    // The same document read on its own says how many lines and entries there must be.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    const auto sounds = document.is_object() ? document.find("sounds") : document.end();
    if (!document.is_object() || sounds == document.end() || !sounds->is_object()) {
        TD_FUZZ_CHECK(index.Entries().empty() && log.errors == 1, "an unusable document is one error line");
        return 0;
    }
    TD_FUZZ_CHECK(index.Entries().size() + log.errors == sounds->size(), "each sound is kept or logged");
    return 0;
}
