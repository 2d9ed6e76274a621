#include "engine/scene/ArtCache.h"

#include <cstring>
#include <fstream>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace td {

namespace {
// magic, version line, then entries: u32 key length, key, u32 width, u32 height, RGBA bytes.
constexpr std::string_view kMagic = "tumbledew art 1\n";
constexpr int kMaxSide = 8192;

std::shared_ptr<ArtCache>& Current() {
    static std::shared_ptr<ArtCache> cache;
    return cache;
}

void PutU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool GetU32(const std::string& in, std::size_t& at, std::uint32_t& v) {
    if (in.size() - at < 4) return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}
}  // namespace

ArtCache::ArtCache(std::string path, std::string version, Mode mode)
    : _path(std::move(path)), _version(std::move(version)), _mode(mode) {
    auto file = ReadWholeFile(_path);
    std::string header = std::string(kMagic) + _version + "\n";
    if (!file || file->compare(0, header.size(), header) != 0) return;
    _file = std::move(*file);
    std::size_t at = header.size();
    while (at < _file.size()) {
        std::uint32_t keyLength = 0, w = 0, h = 0;
        if (!GetU32(_file, at, keyLength) || _file.size() - at < keyLength) break;
        std::string key = _file.substr(at, keyLength);
        at += keyLength;
        if (!GetU32(_file, at, w) || !GetU32(_file, at, h) || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) break;
        std::size_t bytes = std::size_t{w} * h * 4;
        if (_file.size() - at < bytes) break;
        _read[key] = {at, static_cast<int>(w), static_cast<int>(h)};
        at += bytes;
    }
    if (at != _file.size()) {
        // A torn or foreign file: whatever it holds is drawn again.
        Log::Warning("Art: the picture cache '{}' is damaged; drawing afresh", _path);
        _read.clear();
        _file.clear();
    }
}

std::optional<ImageData> ArtCache::Find(const std::string& key) {
    auto it = _read.find(key);
    if (it == _read.end()) return std::nullopt;
    auto& span = it->second;
    span.used = true;
    ++_hits;
    ImageData image{span.width, span.height, {}};
    const auto* begin = reinterpret_cast<const std::uint8_t*>(_file.data() + span.offset);
    image.rgba.assign(begin, begin + static_cast<std::size_t>(span.width) * static_cast<std::size_t>(span.height) * 4);
    return image;
}

void ArtCache::Keep(const std::string& key, const ImageData& image) {
    if (_mode == Mode::ReadOnly) return;
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide) return;
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) return;
    if (_read.contains(key) || _written.contains(key)) return;
    _made.emplace_back(key, image);
}

bool ArtCache::Save() {
    bool ok = true;
    if (!_made.empty() || !_read.empty()) Log::Info("Art: {} pictures read from '{}', {} drawn", _hits, _path, _made.size());
    if (!_made.empty()) {
        // Written a piece at a time, never gathered whole: the file is tens of megabytes.
        const std::string header = std::string(kMagic) + _version + "\n";
        std::ifstream disk;
        if (!_written.empty()) {
            // Saved before in this run: what was read is gone from memory but still on disk.
            disk.open(_path, std::ios::binary);
            std::string start(header.size(), '\0');
            if (!disk.read(start.data(), static_cast<std::streamsize>(start.size())) || start != header) disk.close();
        }
        std::vector<std::string> heads;
        std::vector<std::string_view> pixels;
        auto put = [&](const std::string& key, int w, int h, const char* bytes) {
            std::string head;
            PutU32(head, static_cast<std::uint32_t>(key.size()));
            head += key;
            PutU32(head, static_cast<std::uint32_t>(w));
            PutU32(head, static_cast<std::uint32_t>(h));
            heads.push_back(std::move(head));
            pixels.emplace_back(bytes, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            _written.insert(key);
        };
        // Pictures this run never asked for (another screen size's) are left out: the file can't grow without end.
        for (const auto& [key, span] : _read)
            if (span.used) put(key, span.width, span.height, _file.data() + span.offset);
        for (const auto& [key, image] : _made) put(key, image.width, image.height, reinterpret_cast<const char*>(image.rgba.data()));

        bool headerGiven = false;
        std::size_t next = 0;
        std::string chunk;
        ok = WriteFileAtomicallyInPieces(_path, [&](std::string_view& piece) {
            if (!std::exchange(headerGiven, true)) {
                piece = header;
                return true;
            }
            if (disk.is_open()) {
                chunk.resize(1u << 20);
                disk.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                if (auto got = disk.gcount(); got > 0) {
                    piece = std::string_view(chunk.data(), static_cast<std::size_t>(got));
                    return true;
                }
                if (disk.bad()) return false;
                disk.close();
            }
            // Each entry as its head, then its pixels.
            std::size_t entry = next / 2;
            piece = entry >= heads.size() ? std::string_view() : next % 2 == 0 ? std::string_view(heads[entry]) : pixels[entry];
            ++next;
            return true;
        });
    }
    for (const auto& [key, span] : _read)
        if (span.used) _written.insert(key);
    _read.clear();
    _file.clear();
    _file.shrink_to_fit();
    _made.clear();
    _made.shrink_to_fit();
    return ok;
}

void UseArtCache(std::shared_ptr<ArtCache> cache) { Current() = std::move(cache); }
ArtCache* CurrentArtCache() { return Current().get(); }

}  // namespace td
