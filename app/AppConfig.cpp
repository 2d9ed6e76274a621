/*
 * Turns a flat JSON object into a map from key to text. Load reads the file and passes its bytes
 * to Parse, which drops unusable entries one at a time and keeps the rest, so one bad value does
 * not cost the others; Get then answers lookups from the map.
 */
#include "app/AppConfig.h"

#include <nlohmann/json.hpp>


#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"

namespace td {

std::string AppConfig::Get(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

AppConfig AppConfig::Parse(std::string_view json, std::string_view origin) {
    AppConfig config;
    // The false turns exceptions off: malformed text comes back as a discarded value, which the
    // next test catches together with valid JSON that is not an object.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Config: {} is not a JSON object; nothing is configured", origin);
        return config;
    }
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            Log::Warning("Config: '{}' in {} is not a string; ignored", key, origin);
            continue;
        }
        std::string text = value.get<std::string>();
        // The key's ending decides, not a list of known keys: "tip_page_url" is checked, while a
        // key that is just "_url" is not. An empty address is kept and reads the same as an unset
        // one.
        bool address = key.size() > 4 && key.compare(key.size() - 4, 4, "_url") == 0;
        if (address && !text.empty() && !IsSafeHttpsUrl(text)) {
            Log::Warning("Config: '{}' in {} is not an https address; ignored", key, origin);
            continue;
        }
        config.values[key] = std::move(text);
    }
    return config;
}

AppConfig AppConfig::Load(const std::filesystem::path& file) {
    // Written by a grown-up, not by us: a link to it is fine, a FIFO or a huge file is not.
    FileRead read = ReadRegularFile(file.string(), MaxConfigBytes, Links::Follow);
    if (read.status == ReadStatus::Missing) return {};
    if (!read.Ok()) {
        Log::Warning("Config: '{}' is refused ({}); the defaults are used", file.string(), read.reason);
        return {};
    }
    return Parse(read.bytes, file.string());
}

}  // namespace td
