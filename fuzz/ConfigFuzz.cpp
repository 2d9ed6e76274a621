// The configuration file (config.json in the data directory): any bytes give string values and
// https addresses only; every member left out and a file that is no object are one warning each.
#include <nlohmann/json.hpp>

#include "app/AppConfig.h"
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
    const AppConfig config = AppConfig::Parse(text, "fuzzed config");
    const fuzz::LogCount log = fuzz::TakeLogCount();
    TD_FUZZ_CHECK(log.blank == 0 && log.errors == 0, "problems are warnings with a text");
    if (fuzz::AlsoPastTheCap(data, size)) {
        const std::string path = fuzz::WriteTempFile("config.json", fuzz::PastTheCap(text, MaxConfigBytes));
        TD_FUZZ_CHECK(AppConfig::Load(path).values.empty(), "a file past the cap configures nothing");
        TD_FUZZ_CHECK(fuzz::TakeLogCount().warnings == 1, "a file past the cap is one warning");
    }
    for (const auto& [key, value] : config.values) {
        TD_FUZZ_CHECK(config.Get(key) == value, "a key finds its value");
        if (key.ends_with("_url") && key.size() > 4)
            TD_FUZZ_CHECK(value.empty() || value.starts_with("https://"), "addresses are https");
    }

    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        TD_FUZZ_CHECK(config.values.empty() && log.warnings == 1, "a file that is no object is one warning");
        return 0;
    }
    TD_FUZZ_CHECK(config.values.size() + log.warnings == document.size(), "each member is kept or logged");
    return 0;
}
