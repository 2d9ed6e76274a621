#include "engine/scene/ArtCache.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

bool GetU32(std::string_view in, std::size_t& at, std::uint32_t& v) {
    if (in.size() - at < 4) return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}

// The file's bytes, mapped: only the pictures asked for are read from disk, none is copied whole,
// and the start-up does not wait for tens of megabytes. Writers replace the file by a rename, so
// the mapped bytes never change under it. `held` keeps them.
std::optional<std::string_view> MapFile(const std::string& path, std::shared_ptr<const void>& held) {
#ifdef __EMSCRIPTEN__
    auto file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    auto copy = std::make_shared<const std::string>(std::move(*file));
    held = copy;
    return std::string_view(*copy);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    void* map = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        size = static_cast<std::size_t>(info.st_size);
        map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (map == MAP_FAILED) return std::nullopt;
    held = std::shared_ptr<const void>(map, [size](const void* bytes) { ::munmap(const_cast<void*>(bytes), size); });
    return std::string_view(static_cast<const char*>(map), size);
#endif
}

// Pages copied out of the mapping leave the resident set; a later read faults them back in from
// the page cache. A mapped file that stays for the run's length then costs only what is copied.
void ForgetPages([[maybe_unused]] std::string_view file, [[maybe_unused]] std::size_t offset,
                 [[maybe_unused]] std::size_t bytes) {
#ifndef __EMSCRIPTEN__
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t from = offset / page * page, to = std::min(file.size(), offset + bytes);
    if (to > from) ::madvise(const_cast<char*>(file.data()) + from, to - from, MADV_DONTNEED);
#endif
}
}  // namespace

ArtCache::ArtCache(std::string path, std::string version, Mode mode)
    : _path(std::move(path)), _version(std::move(version)), _mode(mode) {
    Read();
}

bool ArtCache::Read() {
    std::shared_ptr<const void> held;
    auto file = MapFile(_path, held);
    std::string header = std::string(kMagic) + _version + "\n";
    if (!file || file->substr(0, header.size()) != header) return false;
    std::unordered_map<std::string, Span> spans;
    std::size_t at = header.size();
    while (at < file->size()) {
        std::uint32_t keyLength = 0, w = 0, h = 0;
        if (!GetU32(*file, at, keyLength) || file->size() - at < keyLength) break;
        std::string key(file->substr(at, keyLength));
        at += keyLength;
        if (!GetU32(*file, at, w) || !GetU32(*file, at, h) || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) break;
        std::size_t bytes = std::size_t{w} * h * 4;
        if (file->size() - at < bytes) break;
        spans[key] = {at, static_cast<int>(w), static_cast<int>(h)};
        at += bytes;
    }
    if (at != file->size()) {
        // A torn or foreign file: whatever it holds is drawn again.
        Log::Warning("Art: the picture cache '{}' is damaged; drawing afresh", _path);
        return false;
    }
    ForgetPages(*file, 0, file->size());  // the index's pages; the pictures are read when asked
    _held = std::move(held);
    _file = *file;
    _read = std::move(spans);
    return true;
}

ArtCache::~ArtCache() {
    if (_written.valid()) _written.wait();  // the thread reads the pending save's pictures
}

std::optional<ImageData> ArtCache::Find(const std::string& key) {
    auto it = _read.find(key);
    if (it == _read.end()) {
        // Made in this run and not saved yet (or its save failed, or is being written).
        for (const auto* made : {&_made, _saving ? &_saving->made : nullptr})
            if (made)
                for (const auto& [name, image] : *made)
                    if (name == key) return image;
        return std::nullopt;
    }
    auto& span = it->second;
    if (!std::exchange(span.used, true)) ++_hits;  // pictures read, not how often
    ImageData image{span.width, span.height, {}};
    const std::size_t bytes = static_cast<std::size_t>(span.width) * static_cast<std::size_t>(span.height) * 4;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(_file.data() + span.offset);
    image.rgba.assign(begin, begin + bytes);
    ForgetPages(_file, span.offset, bytes);
    return image;
}

bool ArtCache::Keep(const std::string& key, const ImageData& image) {
    if (_mode == Mode::ReadOnly) return false;
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide) return false;
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) return false;
    if (_read.contains(key)) return true;
    for (const auto* made : {&_made, _saving ? &_saving->made : nullptr})
        if (made)
            for (const auto& [name, kept] : *made)
                if (name == key) return true;
    _made.emplace_back(key, image);
    return true;
}

std::unique_ptr<ArtCache::Pending> ArtCache::Gather() {
    auto pending = std::make_unique<Pending>();
    pending->held = _held;
    pending->file = _file;
    pending->made = std::move(_made);
    _made.clear();
    auto put = [&](const std::string& key, int w, int h, const char* bytes) {
        std::string head;
        PutU32(head, static_cast<std::uint32_t>(key.size()));
        head += key;
        PutU32(head, static_cast<std::uint32_t>(w));
        PutU32(head, static_cast<std::uint32_t>(h));
        pending->heads.push_back(std::move(head));
        pending->pixels.emplace_back(bytes, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    };
    // Pictures this run never asked for (another screen size's) are left out: the file can't grow without end.
    for (const auto& [key, span] : _read)
        if (span.used) {
            put(key, span.width, span.height, _file.data() + span.offset);
            pending->fromFile.push_back(span.offset);
        }
    for (const auto& [key, image] : pending->made)
        put(key, image.width, image.height, reinterpret_cast<const char*>(image.rgba.data()));
    return pending;
}

bool ArtCache::Write(const std::string& path, const std::string& version, const Pending& pending) {
    // Written a piece at a time, never gathered whole: the file is tens of megabytes.
    const std::string header = std::string(kMagic) + version + "\n";
    bool headerGiven = false;
    std::size_t next = 0;
    const bool ok = WriteFileAtomicallyInPieces(path, [&](std::string_view& piece) {
        if (!std::exchange(headerGiven, true)) {
            piece = header;
            return true;
        }
        // The pixels just written leave the resident set if they came from the mapped file: a
        // save reads the whole file, which would otherwise stay resident until it ends.
        if (next % 2 == 0 && next > 0) {
            const std::size_t written = next / 2 - 1;
            if (written < pending.fromFile.size())
                ForgetPages(pending.file, pending.fromFile[written], pending.pixels[written].size());
        }
        // Each entry as its head, then its pixels.
        std::size_t entry = next / 2;
        piece = entry >= pending.heads.size() ? std::string_view()
                : next % 2 == 0                ? std::string_view(pending.heads[entry])
                                               : pending.pixels[entry];
        ++next;
        return true;
    });
    ForgetPages(pending.file, 0, pending.file.size());
    return ok;
}

bool ArtCache::TakeUp(std::unique_ptr<Pending> pending, bool ok) {
    auto before = std::move(_read);
    _read.clear();
    auto restore = [&] {
        _read = std::move(before);
        // What failed to be written stays in memory, ahead of what was made since.
        _made.insert(_made.begin(), std::make_move_iterator(pending->made.begin()),
                     std::make_move_iterator(pending->made.end()));
    };
    // The old file's bytes stay mapped (the pending save holds them) until the new one is read,
    // so a failure loses nothing.
    if (!ok || !Read()) {
        restore();
        return ok;
    }
    // All of it was used or made in this run: a later Save keeps it all.
    for (auto& [key, span] : _read) span.used = true;
    // Pictures of the old file first asked for while the write went on are not in the new one.
    for (const auto& [key, span] : before)
        if (span.used && !_read.contains(key)) {
            const auto* begin = reinterpret_cast<const std::uint8_t*>(pending->file.data() + span.offset);
            _made.emplace_back(key, ImageData{span.width, span.height,
                                              {begin, begin + static_cast<std::size_t>(span.width) * span.height * 4}});
        }
    _made.shrink_to_fit();
    return true;
}

bool ArtCache::Save() {
    if (_written.valid()) {
        const bool written = _written.get();  // waits for a write under way
        TakeUp(std::move(_saving), written);
    }
    if (!_made.empty()) Log::Info("Art: {} pictures read from '{}', {} drawn", _hits, _path, _made.size());
    if (_mode == Mode::ReadOnly) {
        _read.clear();
        _file = {};
        _held.reset();
        return true;
    }
    if (_made.empty()) return true;
    auto pending = Gather();
    const bool ok = Write(_path, _version, *pending);
    return TakeUp(std::move(pending), ok);
}

bool ArtCache::SaveInBackground() {
#ifdef __EMSCRIPTEN__
    Save();
    return false;
#else
    if (_written.valid() || _mode == Mode::ReadOnly || _made.empty()) return false;
    Log::Info("Art: {} pictures read from '{}', {} drawn", _hits, _path, _made.size());
    _saving = Gather();
    _written = std::async(std::launch::async,
                          [path = _path, version = _version, pending = _saving.get()] { return Write(path, version, *pending); });
    return true;
#endif
}

bool ArtCache::FinishSave() {
    if (!_written.valid()) return true;
    if (_written.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    TakeUp(std::move(_saving), _written.get());
    return true;
}

void UseArtCache(std::shared_ptr<ArtCache> cache) { Current() = std::move(cache); }
ArtCache* CurrentArtCache() { return Current().get(); }
std::shared_ptr<ArtCache> SharedArtCache() { return Current(); }

}  // namespace td
