#pragma once
// The one check for addresses we open or fetch and the one for paths read from content files:
// every caller uses these, so an address or path refused in one place is refused in all.
#include <string_view>

namespace td {

// "https://" in small letters, then a host (not "/", "?", "#", ":" or "@" first), and no blank,
// control byte, quote, backslash or angle bracket anywhere: safe to hand to the system or a fetch.
bool IsSafeHttpsUrl(std::string_view url);

// A relative path inside a content folder: not empty, not absolute, no "..", "." or empty part,
// no backslash, colon, NUL or control byte, and no trailing slash.
bool IsSafeContentPath(std::string_view path);

}  // namespace td
