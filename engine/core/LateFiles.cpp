/*
 * Reads the list of files still to be downloaded and answers whether one of them is yet to arrive.
 * The list is read once, but the disk is asked on each query, so the answer changes when the file
 * lands.
 */
#include "engine/core/LateFiles.h"

#include <filesystem>
#include <fstream>

namespace td {

LateFiles::LateFiles(std::string root, std::set<std::string, std::less<>> listed)
    : _root(std::move(root)), _listed(std::move(listed)) {}

std::shared_ptr<const LateFiles> LateFiles::Read(const std::string& root) {
    std::ifstream in(root + "/" + std::string(ListName));
    if (!in) return std::make_shared<const LateFiles>();
    std::set<std::string, std::less<>> listed;
    for (std::string line; std::getline(in, line);) {
        // getline keeps the '\r' of a CRLF line, and with it no path would match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A path that could leave the folder is no file of ours: never waited for.
        if (line.empty() || line.front() == '/' || line.find("..") != std::string::npos) continue;
        listed.insert(std::move(line));
    }
    return std::make_shared<const LateFiles>(root, std::move(listed));
}

bool LateFiles::Coming(std::string_view relative) const {
    if (_listed.find(relative) == _listed.end()) return false;
    std::error_code error;
    // The overload with an error code does not throw on a file system error.
    return !std::filesystem::exists(std::filesystem::path(_root) / relative, error);
}

}  // namespace td
