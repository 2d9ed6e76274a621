#pragma once
// Pictures drawn by code, kept between runs in one file: drawing them texel by texel costs most of
// a start-up, reading them back a few milliseconds. A file from another build is ignored whole, so
// changed drawing code can never show a stale picture.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // True when the picture is held (made now or read before); ReadOnly never takes one.
    bool Keep(const std::string& key, const ImageData& image);
    // Whether a picture found or kept here is found again for this cache's life, so its pixels
    // may leave memory in between (not with ReadOnly, whose Save frees what was read).
    bool Reloads() const { return _mode == Mode::ReadWrite; }
    // Writes the pictures used or made in this run, atomically, if any was new, and reads them
    // from the written file from then on (mapped, so they cost memory only while copied out).
    // A later Save adds what was made since. ReadOnly: frees what was read (a later Find draws
    // again). False only when a write failed; what was made then stays in memory.
    bool Save();
    // Save's write on a thread of its own, so the frame that asks does not wait on the disk (tens
    // of megabytes); FinishSave takes the written file up. False when nothing is new or a write is
    // still under way. Finding and keeping pictures go on meanwhile.
    bool SaveInBackground();
    // True once no write is under way: the one that ended is taken up (as Save would).
    bool FinishSave();
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    std::size_t Hits() const { return _hits; }
    std::size_t Made() const { return _made.size(); }

private:
    struct Span {
        std::size_t offset = 0;
        int width = 0, height = 0;
        bool used = false;
    };
    // What one save writes: its own hold on the old file's bytes and the pictures made before it.
    struct Pending {
        std::shared_ptr<const void> held;
        std::string_view file;
        std::vector<std::pair<std::string, ImageData>> made;
        std::vector<std::string> heads;
        std::vector<std::string_view> pixels;
        std::vector<std::size_t> fromFile;  // the offsets of the first entries, which the file gives
    };
    // Maps the file and reads its index; false (and nothing changed) if it isn't this build's whole.
    bool Read();
    // On the frame thread: what a save now would write; the pictures made so far move into it.
    std::unique_ptr<Pending> Gather();
    // On any thread: writes it, touching nothing but the pending save.
    static bool Write(const std::string& path, const std::string& version, const Pending& pending);
    // On the frame thread: reads the file written (ok) or takes the pictures back (not).
    bool TakeUp(std::unique_ptr<Pending> pending, bool ok);

    std::string _path, _version;
    Mode _mode;
    std::shared_ptr<const void> _held;  // keeps _file's bytes (the file mapped)
    std::string_view _file;              // the bytes read, which the spans point into
    std::unordered_map<std::string, Span> _read;
    std::vector<std::pair<std::string, ImageData>> _made;
    std::size_t _hits = 0;
    std::unique_ptr<Pending> _saving;  // the save being written on its own thread
    std::future<bool> _written;
};

// The cache every procedural picture goes through; none (the default, and in tests): always drawn.
void UseArtCache(std::shared_ptr<ArtCache> cache);
ArtCache* CurrentArtCache();
std::shared_ptr<ArtCache> SharedArtCache();

}  // namespace td
