/*
 * Vets addresses and content paths by their text alone, touching neither network nor disk.
 */
#include "engine/core/SafeNames.h"

namespace td {

bool IsSafeHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // The <= also refuses a bare scheme, so the host's first character can be read below.
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    const char first = url[scheme.size()];
    return std::string_view("/?#:@").find(first) == std::string_view::npos;
}

bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
    size_t start = 0;
    // "a//b" gives "a", then an empty part that refuses it; after the last part start is size + 1,
    // ending the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace td
