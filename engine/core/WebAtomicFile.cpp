// The browser build's AtomicFile.h. Files live in emscripten's in-memory file system; the page
// (web/index.html) mounts the data folder from IndexedDB before the game starts. A write replaces
// the file in memory at once and then asks the page to copy the folder to IndexedDB, which does
// it in one transaction: a closed tab keeps either the old file or the new one, never a part.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace td {

namespace {

// Coalesced by the page: one copy runs at a time and a write during it queues one more.
EM_JS(void, td_js_persist_files, (), {
    if (Module["tdPersistFiles"]) Module["tdPersistFiles"]();
});

}  // namespace

bool WriteFileAtomicallyInPieces(const std::string& path, const FilePieces& pieces, const AtomicWriteHooks* hooks) {
    namespace fs = std::filesystem;
    const std::string tempPath = path + ".tmp";
    std::error_code ec;
    const fs::path directory = fs::path(path).parent_path();
    if (!directory.empty()) fs::create_directories(directory, ec);
    if (ec) {
        Log::Error("AtomicFile: could not write '{}' (creating '{}': {})", path, directory.string(), ec.message());
        return false;
    }
    {
        std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
        bool gathered = true;
        for (std::string_view piece; out && (gathered = pieces(piece)) && !piece.empty();)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.close();
        if (!out || !gathered) {
            Log::Error("AtomicFile: could not write '{}' (write {}: {})", path, tempPath, std::strerror(errno));
            fs::remove(tempPath, ec);
            return false;
        }
    }
    if (hooks && hooks->beforeRename && !hooks->beforeRename()) return false;
    fs::rename(tempPath, path, ec);
    if (ec) {
        Log::Error("AtomicFile: could not write '{}' (rename: {})", path, ec.message());
        fs::remove(tempPath, ec);
        return false;
    }
    td_js_persist_files();
    return true;
}

// The in-memory file system has no FIFOs or devices a page could plant; the checks keep the
// same answers as the desktop build.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, Links links) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = links == Links::Refuse ? fs::symlink_status(path, ec) : fs::status(path, ec);
    if (!fs::exists(status)) return {ReadStatus::Missing, {}, "it is missing"};
    if (fs::is_symlink(status)) return {ReadStatus::NotRegular, {}, "it is a link"};
    if (!fs::is_regular_file(status)) return {ReadStatus::NotRegular, {}, "it is not a regular file"};
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > maxBytes) return {ReadStatus::TooLarge, {}, tooLarge};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {ReadStatus::Unreadable, {}, std::strerror(errno)};
    // Read at its size in one call: copied through a stream a byte at a time, the shipped pictures
    // and the content took a third of a page's start.
    std::string bytes(ec ? 0 : static_cast<std::size_t>(size), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    char more[4096];
    for (std::size_t got = 0; !std::ferror(file) && bytes.size() <= maxBytes && (got = std::fread(more, 1, sizeof more, file)) > 0;)
        bytes.append(more, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {ReadStatus::Unreadable, {}, "it cannot be read"};
    if (bytes.size() > maxBytes) return {ReadStatus::TooLarge, {}, tooLarge};
    return {ReadStatus::Ok, std::move(bytes), {}};
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FileRead read = ReadRegularFile(path, static_cast<size_t>(-1), Links::Follow);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.bytes);
}

std::optional<std::string> MoveFileAside(const std::string& path, std::string_view suffix, std::string& error) {
    namespace fs = std::filesystem;
    const std::string base = path + std::string(suffix);
    for (int copy = 0; copy < MaxAsideCopies; ++copy) {
        std::string candidate = copy == 0 ? base : base + "." + std::to_string(copy);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        fs::rename(path, candidate, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        error.clear();
        td_js_persist_files();
        return candidate;
    }
    error = "all " + std::to_string(MaxAsideCopies) + " names for old copies are taken";
    return std::nullopt;
}

}  // namespace td
