// The remote configuration document: any body gives plain values, one warning per member left out,
// or nothing with a reason.
#include <cmath>
#include <nlohmann/json.hpp>

#include "engagement/promo/RemoteConfig.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const std::string body(fuzz::Text(data, size));
    // The old value must be gone after a refusal, which the check on an empty map below relies on.
    RemoteValues values = {{"stale", true}};
    std::string error;
    fuzz::TakeLogCount();
    const bool ok = RemoteConfig::ParseDocument(body, values, error);
    const fuzz::LogCount log = fuzz::TakeLogCount();
    TD_FUZZ_CHECK(log.blank == 0, "no empty log lines");
    if (!ok) {
        TD_FUZZ_CHECK(!error.empty() && values.empty(), "a refused document says why and gives nothing");
        return 0;
    }
    // The false argument makes a syntax error return a discarded value instead of throwing, and
    // the object check then fails on it.
    const auto document = nlohmann::json::parse(body, nullptr, false);
    TD_FUZZ_CHECK(document.is_object(), "only an object is accepted");
    // With three members of which one is left out, 2 values + 1 warning == 3. A repeated key
    // counts once, since the parsed object holds one member per key.
    TD_FUZZ_CHECK(values.size() + log.warnings == document.size(), "each member is kept or logged");
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<double>(&value)) TD_FUZZ_CHECK(std::isfinite(*number), "finite numbers");
    }
    return 0;
}
