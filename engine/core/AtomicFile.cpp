/*
 * Replaces a file in steps so that a reader of the path finds either the old contents or the
 * complete new ones. The write goes to a temp file beside the target, which is synced, closed and
 * then renamed over it, with the directory synced last. Whatever blocks the target name is first
 * moved aside by the same helper that callers can use themselves. Reads share one path: open
 * without blocking, check the open descriptor, then read up to a cap. Failed writes are logged
 * here, while reads and moves hand the reason back to the caller.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace td {

namespace {

void LogWriteFailure(const std::string& path, std::string_view step, int error) {
    Log::Error("AtomicFile: could not write '{}' ({}: {})", path, step, std::strerror(error));
}

// write may take fewer bytes than asked, so the loop moves on by what was taken: 100 bytes with 60
// taken leaves 40 for the next round. A call cut short by a signal is tried again. On false, errno
// still holds the cause for the caller to save.
bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A bare name has an empty parent, which neither create_directories nor open could use: "a.json"
// gives ".", "save/a.json" gives "save".
std::string DirectoryOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

}  // namespace

bool WriteFileAtomicallyInPieces(const std::string& path, const FilePieces& pieces, const AtomicWriteHooks* hooks) {
    const std::string tempPath = path + ".tmp";
    const std::string directory = DirectoryOf(path);

    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Log::Error("AtomicFile: could not write '{}' (creating '{}': {})", path, directory, ec.message());
        return false;
    }

    // A temp file left by a crash, or a link planted in its place: unlinking removes the name only.
    struct stat info {};
    if (::lstat(tempPath.c_str(), &info) == 0 && ::unlink(tempPath.c_str()) != 0) {
        LogWriteFailure(path, "remove the old " + tempPath, errno);
        return false;
    }
    // lstat looks at the name itself, so a link to a regular file is moved aside too. Without this
    // step the rename below would replace the link and lose it, or fail on a directory.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        std::string moveError;
        if (auto aside = MoveFileAside(path, ".not-a-file", moveError)) {
            Log::Warning("AtomicFile: '{}' was not a regular file; it is kept as '{}'", path, *aside);
        } else {
            Log::Error("AtomicFile: could not write '{}' (it is not a regular file and could not be moved aside: {})",
                       path, moveError);
            return false;
        }
    }

    // O_EXCL makes the open fail if the name has come back since the unlink above, so the bytes go
    // into a file created by this call.
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogWriteFailure(path, "open " + tempPath, errno);
        return false;
    }
    bool ok = true;
    int error = 0;
    std::string_view step = "write";
    // An empty piece is the end mark, so a source must not hand one out in the middle of its
    // contents.
    for (std::string_view piece;;) {
        if (!pieces(piece)) {
            ok = false;
            // The callback reports only true or false, so EIO stands in for an errno.
            error = EIO;
            step = "gather the contents for";
            break;
        }
        if (piece.empty()) break;
        if (!WriteAll(fd, piece)) {
            ok = false;
            error = errno;
            break;
        }
    }
    // The data must be on disk before the rename. Otherwise a power cut could leave the final name
    // on a file whose contents never arrived.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
        step = "fsync";
    }
    // close can report a delayed write error, so it counts.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
        step = "close";
    }
    if (!ok) {
        // The saved error is used because close may have changed errno since the step that failed.
        LogWriteFailure(path, step, error);
        ::unlink(tempPath.c_str());
        return false;
    }

    if (hooks && hooks->beforeRename && !hooks->beforeRename()) return false;

    // Both names are in the same directory, so rename can swap the file in as a single step.
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        LogWriteFailure(path, "rename", errno);
        ::unlink(tempPath.c_str());
        return false;
    }

    // Without this the rename itself may not survive a power cut. The new file is already in
    // place, so a failure here is only a warning: some file systems cannot sync a directory.
    int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        Log::Warning("AtomicFile: wrote '{}' but could not sync '{}' ({})", path, directory, std::strerror(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

namespace {

FileRead Refused(ReadStatus status, std::string reason) { return {status, {}, std::move(reason)}; }

// Works on the open descriptor, so the file checked is the file read even if the path is renamed
// meanwhile. The caller keeps ownership of fd and closes it.
FileRead ReadOpen(int fd, size_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refused(ReadStatus::Unreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Refused(ReadStatus::NotRegular, "it is not a regular file");
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    // Refuses by the reported size before reading anything; the check in the loop covers bytes
    // added later.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return Refused(ReadStatus::TooLarge, tooLarge);
    FileRead read{ReadStatus::Ok, {}, {}};
    char buffer[16 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Refused(ReadStatus::Unreadable, std::strerror(errno));
        }
        if (got == 0) break;
        read.bytes.append(buffer, static_cast<size_t>(got));
        // It may grow while we read.
        if (read.bytes.size() > maxBytes) return Refused(ReadStatus::TooLarge, tooLarge);
    }
    return read;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, Links links) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return Refused(ReadStatus::Missing, "it is missing");
        // With O_NOFOLLOW, ELOOP means the last part of the path is a link. When links are
        // followed it means too many of them, which is reported as Unreadable.
        if (errno == ELOOP && links == Links::Refuse) return Refused(ReadStatus::NotRegular, "it is a link");
        return Refused(ReadStatus::Unreadable, std::strerror(errno));
    }
    FileRead read = ReadOpen(fd, maxBytes);
    ::close(fd);
    return read;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // The largest size_t, so in effect there is no cap.
    FileRead read = ReadRegularFile(path, static_cast<size_t>(-1), Links::Follow);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.bytes);
}

std::optional<std::string> MoveFileAside(const std::string& path, std::string_view suffix, std::string& error) {
    const std::string base = path + std::string(suffix);
    for (int copy = 0; copy < MaxAsideCopies; ++copy) {
        std::string candidate = copy == 0 ? base : base + "." + std::to_string(copy);
        struct stat info {};
        // lstat also sees a link whose target is gone, so such a name counts as taken. For
        // "a.json" and ".old" the names tried are "a.json.old", "a.json.old.1" and so on.
        if (::lstat(candidate.c_str(), &info) == 0) continue;
        // Only ENOENT proves the name free; after another error a rename might replace something.
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (::rename(path.c_str(), candidate.c_str()) != 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        error.clear();
        return candidate;
    }
    error = "all " + std::to_string(MaxAsideCopies) + " names for old copies are taken";
    return std::nullopt;
}

}  // namespace td
