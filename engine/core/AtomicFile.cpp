#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace td {

namespace {

void LogWriteFailure(const std::string& path, std::string_view step, int error) {
    Log::Error("AtomicFile: could not write '{}' ({}: {})", path, step, std::strerror(error));
}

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

std::string DirectoryOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents, const AtomicWriteHooks* hooks) {
    const std::string tempPath = path + ".tmp";
    const std::string directory = DirectoryOf(path);

    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Log::Error("AtomicFile: could not write '{}' (creating '{}': {})", path, directory, ec.message());
        return false;
    }

    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogWriteFailure(path, "open " + tempPath, errno);
        return false;
    }
    bool ok = WriteAll(fd, contents);
    int error = errno;
    std::string_view step = "write";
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
        LogWriteFailure(path, step, error);
        ::unlink(tempPath.c_str());
        return false;
    }

    if (hooks && hooks->beforeRename && !hooks->beforeRename()) return false;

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

std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Read in place at the size the file says (a big file must not be copied as it grows), and
    // on past it in case the file grew meanwhile.
    struct stat info {};
    size_t size = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    std::string contents(size + 1, '\0');
    size_t have = 0;
    for (;;) {
        if (have == contents.size()) contents.resize(contents.size() * 2 + 64 * 1024);
        ssize_t got = ::read(fd, contents.data() + have, contents.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    contents.resize(have);
    return contents;
}

std::optional<std::string> MoveFileAside(const std::string& path, std::string_view suffix, std::string& error) {
    const std::string base = path + std::string(suffix);
    for (int copy = 0; copy < MaxAsideCopies; ++copy) {
        std::string candidate = copy == 0 ? base : base + "." + std::to_string(copy);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0) continue;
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
