#pragma once
// Whole-file reads and crash-safe whole-file writes. The POSIX calls live in AtomicFile.cpp
// alone so the browser build can swap them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace td {

// Points where a test can stop a write the way a crash would.
struct AtomicWriteHooks {
    // Called once the temp file is written and synced. Returning false stops the write there and
    // leaves the temp file behind, as a crash would; nothing is logged.
    std::function<bool()> beforeRename;
};

// Writes path + ".tmp", syncs it, renames it over path and syncs the directory, creating missing
// parent directories first. The temp file is created afresh (never through a link or into a file
// left there); anything at path that is not a regular file is moved aside with a warning first.
// On failure logs an Error naming the path, removes the temp file, leaves any old file at path as
// it was, and returns false.
// The contents a piece at a time, so a large file is never whole in memory: each call sets the
// next piece, an empty one once done, and returns false when a piece could not be had (the write
// then fails as a failed write does).
using FilePieces = std::function<bool(std::string_view& piece)>;
bool WriteFileAtomicallyInPieces(const std::string& path, const FilePieces& pieces,
                                 const AtomicWriteHooks* hooks = nullptr);

inline bool WriteFileAtomically(const std::string& path, std::string_view contents,
                                const AtomicWriteHooks* hooks = nullptr) {
    bool given = false;
    return WriteFileAtomicallyInPieces(path, [&](std::string_view& piece) {
        piece = std::exchange(given, true) ? std::string_view() : contents;
        return true;
    }, hooks);
}

// The file's bytes, or nullopt if it is missing, not a regular file or cannot be read. Never
// blocks on a FIFO. Logs nothing.
std::optional<std::string> ReadWholeFile(const std::string& path);

// What a capped read found.
enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };
struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;   // when Ok
    std::string reason;  // otherwise, for a log line: "it is a link", "it is larger than 65536 bytes"
    bool Ok() const { return status == ReadStatus::Ok; }
};
enum class Links { Refuse, Follow };

// Reads a file of at most maxBytes. Opens without blocking (a FIFO cannot hang start-up) and, with
// Links::Refuse (files we write ourselves), without following a link; anything but a regular
// file is refused. Logs nothing.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, Links links = Links::Refuse);

// Caps on the local files we read: a huge file is refused, not read into memory.
inline constexpr size_t MaxConfigBytes = 64 * 1024;          // the same as a remote document
inline constexpr size_t MaxDataFileBytes = 256 * 1024;       // preferences, the reminder list
inline constexpr size_t MaxContentIndexBytes = 1024 * 1024;  // the sound and clip indexes

// How many copies MoveFileAside keeps: path + suffix, then suffix + ".1" up to suffix + ".99".
inline constexpr int MaxAsideCopies = 100;

// Renames path to the first free name among path + suffix, path + suffix + ".1", ... so an old
// copy is never replaced. Returns the new name, or nullopt with `error` set. Logs nothing.
std::optional<std::string> MoveFileAside(const std::string& path, std::string_view suffix, std::string& error);

}  // namespace td
