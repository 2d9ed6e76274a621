#pragma once
// The manifest: the one list of every keyed asset (its type, file and labels). Files are relative
// to the manifest's folder and may not reach outside it. Written by tools/assets/make_manifest.py.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace td {

// Data is a raw file handed over as bytes, for formats read by their own parsers (maze levels).
enum class AssetType { Sprite, Piece, Data };

// The bytes of a data asset, as the file holds them.
struct TextAsset {
    std::string key;
    std::string bytes;
};

struct AssetEntry {
    std::string key;
    AssetType type = AssetType::Sprite;
    std::string file;  // relative to the manifest's folder, '/'-separated
    std::vector<std::string> labels;
    float pixelsPerUnit = 100;  // sprites only

    bool HasLabel(std::string_view label) const;
};

class AssetManifest {
public:
    // Never throws. nullopt (with error set) when the text is not a manifest at all; otherwise each
    // bad entry is skipped with a warning naming it, and a repeated key keeps its first entry.
    static std::optional<AssetManifest> Parse(std::string_view json, std::string& error);
    // Reads and parses a file; nullopt with error when it can't be read.
    static std::optional<AssetManifest> Load(const std::string& path, std::string& error);

    // Refuses empty, absolute and backslashed paths and any ".." part.
    static bool IsSafeRelativePath(std::string_view path);

    // Returns false (and keeps the first) when the key is taken.
    bool Add(AssetEntry entry);
    const AssetEntry* Find(std::string_view key) const;
    const std::vector<AssetEntry>& Entries() const { return _entries; }
    // Entries of the type filed under the label or keyed by it, in manifest order.
    std::vector<const AssetEntry*> WithLabel(std::string_view label, AssetType type) const;

private:
    std::vector<AssetEntry> _entries;
    std::unordered_map<std::string, size_t> _byKey;
};

}  // namespace td
