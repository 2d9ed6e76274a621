#pragma once
// Pictures drawn by code, kept between runs in one file: drawing them texel by texel costs most of
// a start-up, reading them back a few milliseconds. A file from another build is ignored whole, so
// changed drawing code can never show a stale picture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Graphics.h"

namespace td {

class ArtCache {
public:
    // ReadOnly: a file shipped with the program; pictures drawn anew are never gathered for it.
    enum class Mode { ReadWrite, ReadOnly };

    // Reads `path` if it was written by a build of the same `version`; else starts empty.
    ArtCache(std::string path, std::string version, Mode mode = Mode::ReadWrite);

    // The pixels kept under key, or nullopt.
    std::optional<ImageData> Find(const std::string& key);
    void Keep(const std::string& key, const ImageData& image);
    // Writes the pictures used or made in this run, atomically, if any was new; then frees what
    // was read (a later Find draws again). A later Save adds what was made since to the file.
    // False only when a write failed.
    bool Save();

    std::size_t Hits() const { return _hits; }
    std::size_t Made() const { return _made.size(); }

private:
    struct Span {
        std::size_t offset = 0;
        int width = 0, height = 0;
        bool used = false;
    };
    std::string _path, _version;
    Mode _mode;
    std::string _file;  // the bytes read, which the spans point into
    std::unordered_map<std::string, Span> _read;
    std::vector<std::pair<std::string, ImageData>> _made;
    std::unordered_set<std::string> _written;  // keys in the file since a Save of this run
    std::size_t _hits = 0;
};

// The cache every procedural picture goes through; none (the default, and in tests): always drawn.
void UseArtCache(std::shared_ptr<ArtCache> cache);
ArtCache* CurrentArtCache();

}  // namespace td
