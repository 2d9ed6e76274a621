#pragma once
// Whole-file reads and crash-safe whole-file writes. The POSIX calls live in AtomicFile.cpp
// alone so the browser build can swap them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace td {

// Points where a test can stop a write the way a crash would.
struct AtomicWriteHooks {
    // Called once the temp file is written and synced. Returning false stops the write there and
    // leaves the temp file behind, as a crash would; nothing is logged.
    std::function<bool()> beforeRename;
};

// Writes path + ".tmp", syncs it, renames it over path and syncs the directory, creating missing
// parent directories first. On failure logs an Error naming the path, removes the temp file,
// leaves any old file at path as it was, and returns false.
bool WriteFileAtomically(const std::string& path, std::string_view contents, const AtomicWriteHooks* hooks = nullptr);

// The file's bytes, or nullopt if it is missing or cannot be read. Logs nothing.
std::optional<std::string> ReadWholeFile(const std::string& path);

// How many copies MoveFileAside keeps: path + suffix, then suffix + ".1" up to suffix + ".99".
inline constexpr int MaxAsideCopies = 100;

// Renames path to the first free name among path + suffix, path + suffix + ".1", ... so an old
// copy is never replaced. Returns the new name, or nullopt with `error` set. Logs nothing.
std::optional<std::string> MoveFileAside(const std::string& path, std::string_view suffix, std::string& error);

}  // namespace td
