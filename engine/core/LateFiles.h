#pragma once
// Files that a later download brings: the browser fetches the game's rarer content (pictures and
// sounds of the games) only once its menu shows. The first download lists them in
// <root>/later.txt, one path a line, relative to root. Until a listed file is there its readers
// wait instead of failing; a file not listed is never waited for. Without a list (the desktop)
// nothing is coming.
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace td {

class LateFiles {
public:
    static constexpr std::string_view ListName = "later.txt";

    LateFiles() = default;  // nothing is coming
    LateFiles(std::string root, std::set<std::string, std::less<>> listed);
    // root/later.txt if there is one; nothing is coming otherwise.
    static std::shared_ptr<const LateFiles> Read(const std::string& root);

    // True while `relative` is listed and not on disk yet.
    bool Coming(std::string_view relative) const;
    bool Empty() const { return _listed.empty(); }
    std::size_t Listed() const { return _listed.size(); }

private:
    std::string _root;
    std::set<std::string, std::less<>> _listed;
};

}  // namespace td
