/*
 * Reads the JSON list of assets into a manifest that can be searched by key or by label. Load
 * fetches the text and hands it to Parse, which wraps ParseChecked so that exceptions come back as
 * an error string. A fault in the document's frame (syntax, version, the "assets" list) fails the
 * whole parse, while a fault in one entry, found by ReadEntry, costs that entry alone. Accepted
 * entries go through Add, which keeps the list and the key index in step.
 */
#include "engine/assets/AssetManifest.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"

namespace td {

using nlohmann::json;

bool AssetEntry::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool AssetManifest::IsSafeRelativePath(std::string_view path) { return IsSafeContentPath(path); }

namespace {

// Reads one entry; on failure says why in `reason`.
std::optional<AssetEntry> ReadEntry(const json& item, std::string& reason) {
    if (!item.is_object()) {
        reason = "not an object";
        return std::nullopt;
    }
    AssetEntry entry;
    auto key = item.find("key");
    // The order of the tests matters: get_ref throws on a value of another type, so is_string has
    // to be checked first.
    if (key == item.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
        reason = "no \"key\" string";
        return std::nullopt;
    }
    entry.key = key->get<std::string>();

    auto type = item.find("type");
    if (type == item.end() || !type->is_string()) {
        reason = "no \"type\" string";
        return std::nullopt;
    }
    const auto& typeName = type->get_ref<const std::string&>();
    if (typeName == "sprite") entry.type = AssetType::Sprite;
    else if (typeName == "piece") entry.type = AssetType::Piece;
    else if (typeName == "data") entry.type = AssetType::Data;
    else {
        reason = fmt::format("unknown type '{}'", typeName);
        return std::nullopt;
    }

    auto file = item.find("file");
    if (file == item.end() || !file->is_string()) {
        reason = "no \"file\" string";
        return std::nullopt;
    }
    entry.file = file->get<std::string>();
    if (!AssetManifest::IsSafeRelativePath(entry.file)) {
        reason = fmt::format("file '{}' is not a plain path inside the assets folder", entry.file);
        return std::nullopt;
    }

    // Labels may be left out, but a list that is present and malformed rejects the whole entry
    // rather than loading it with some labels lost.
    if (auto labels = item.find("labels"); labels != item.end()) {
        if (!labels->is_array()) {
            reason = "\"labels\" is not a list";
            return std::nullopt;
        }
        for (const auto& label : *labels) {
            if (!label.is_string()) {
                reason = "a label is not a string";
                return std::nullopt;
            }
            entry.labels.push_back(label.get<std::string>());
        }
    }

    if (auto ppu = item.find("ppu"); ppu != item.end()) {
        // A value that is not a number becomes 0.0 here, because get<double> would throw on a
        // string. Zero, negative values and values above 1e6 are refused with the same reason.
        double value = ppu->is_number() ? ppu->get<double>() : 0.0;
        if (!ppu->is_number() || !std::isfinite(value) || value <= 0 || value > 1e6) {
            reason = "\"ppu\" is not a positive number";
            return std::nullopt;
        }
        entry.pixelsPerUnit = static_cast<float>(value);
    }
    return entry;
}

std::optional<AssetManifest> ParseChecked(std::string_view text, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before root is used.
    json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "the top level is not an object";
        return std::nullopt;
    }
    auto version = root.find("version");
    // A version written as 1.0 is parsed as a floating-point number, so it is turned down here and
    // does not reach the comparison with 1.
    if (version == root.end() || !version->is_number_integer()) {
        error = "no \"version\" number";
        return std::nullopt;
    }
    if (version->get<std::int64_t>() != 1) {
        error = fmt::format("version {} is not one this build reads (1)", version->dump());
        return std::nullopt;
    }
    auto assets = root.find("assets");
    if (assets == root.end() || !assets->is_array()) {
        error = "no \"assets\" list";
        return std::nullopt;
    }

    AssetManifest manifest;
    size_t index = 0;
    // The index also advances past skipped entries, so the number in a warning is the entry's
    // position in the file, counted from 0.
    for (const auto& item : *assets) {
        std::string reason;
        auto entry = ReadEntry(item, reason);
        if (!entry) {
            std::string named;
            if (item.is_object()) {
                auto key = item.find("key");
                if (key != item.end() && key->is_string() && !key->get_ref<const std::string&>().empty())
                    named = fmt::format(" ('{}')", key->get_ref<const std::string&>());
            }
            Log::Warning("Assets: manifest entry {}{} skipped: {}", index, named, reason);
        } else {
            // Copied before the move: Add takes its argument by value, so the entry is emptied
            // even when the key is refused, and the warning still needs the name.
            std::string key = entry->key;
            if (!manifest.Add(std::move(*entry)))
                Log::Warning("Assets: manifest entry {} repeats the key '{}'; the first one is kept", index, key);
        }
        ++index;
    }
    return manifest;
}

}  // namespace

std::optional<AssetManifest> AssetManifest::Parse(std::string_view json, std::string& error) {
    error.clear();
    try {
        return ParseChecked(json, error);
    } catch (const std::exception& e) {
        // Only allocation failures are left to land here; a fuzzer must still see no throw.
        error = fmt::format("could not be read: {}", e.what());
    } catch (...) {
        error = "could not be read";
    }
    return std::nullopt;
}

std::optional<AssetManifest> AssetManifest::Load(const std::string& path, std::string& error) {
    // Read at its size: a stream copy goes a byte at a time, slow in the browser's build.
    auto text = ReadWholeFile(path);
    if (!text) {
        error = fmt::format("can't open '{}'", path);
        return std::nullopt;
    }
    return Parse(*text, error);
}

bool AssetManifest::Add(AssetEntry entry) {
    if (_byKey.contains(entry.key)) return false;
    // The index stores a position, taken before the push: the third entry gets 2. Positions stay
    // right when the vector grows and moves its entries, whereas pointers handed out by Find or
    // WithLabel do not survive such a move.
    _byKey.emplace(entry.key, _entries.size());
    _entries.push_back(std::move(entry));
    return true;
}

const AssetEntry* AssetManifest::Find(std::string_view key) const {
    auto it = _byKey.find(std::string(key));
    return it == _byKey.end() ? nullptr : &_entries[it->second];
}

std::vector<const AssetEntry*> AssetManifest::WithLabel(std::string_view label, AssetType type) const {
    std::vector<const AssetEntry*> found;
    // An entry's own key counts as a label too, so asking for "cat" finds the entry keyed "cat" as
    // well as those labelled with it, provided the type matches. Results keep the order in which
    // entries were added.
    for (const auto& entry : _entries)
        if (entry.type == type && (entry.key == label || entry.HasLabel(label))) found.push_back(&entry);
    return found;
}

}  // namespace td
