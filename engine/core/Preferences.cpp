/*
 * Turns a map of int and string settings into escaped, line-based text and back, and serves it
 * through two stores, one in memory and one backed by a file. Both stores share the same small
 * lookup and update helpers, so they treat defaults and type mismatches alike. The file store
 * parses its file once, at construction, and from then on works on the map alone until Save
 * formats the whole map and hands it to the atomic writer. Updates report whether they changed
 * anything, and that result feeds the dirty flag which decides if Save does any work.
 */
#include "engine/core/Preferences.h"

#include <charconv>
#include <filesystem>

#include "engine/core/Log.h"

namespace td {

namespace {

constexpr std::string_view Header = "tumbledew-preferences 1";
constexpr std::string_view AsideSuffix = ".corrupt";

// Appends to `out` without clearing it. The key "a b" comes out as a\x20b, so the first plain
// space on a line can only be the one that ends the key.
void AppendEscaped(std::string& out, std::string_view text, bool isKey) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast, UTF-8 bytes would be negative where char is signed, pass the
        // c < 0x20 test and be escaped.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: {
                // A space ends a key; a trailing one in a value would be lost to an editor.
                const bool hidden = c < 0x20 || c == 0x7F || (c == ' ' && (isKey || i + 1 == text.size()));
                if (hidden) out += fmt::format("\\x{:02X}", c);
                else out += static_cast<char>(c);
            }
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes AppendEscaped, but accepts more than it emits, such as \x41 for a plain A. On false,
// `out` holds whatever was decoded before the bad escape.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // i stands on the 'x', so two digits after it need at least three characters from
                // here on.
                if (text.size() - i < 3) return false;
                const int high = HexDigit(text[i + 1]);
                const int low = HexDigit(text[i + 2]);
                if (high < 0 || low < 0) return false;
                // For \x7F this gives 7 * 16 + 15 = 127.
                out += static_cast<char>(high * 16 + low);
                // Skips the first digit and lands on the second; the loop's own ++i then moves
                // past it.
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Succeeds only if the number fills the whole text: "12a", " 5", "+5" and a value too large for T
// all fail.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool Fail(PreferenceMap& out, std::string& error, std::string reason) {
    out.clear();
    error = std::move(reason);
    return false;
}

// The pointer refers into the map and is good only until that entry is erased or the map is
// cleared.
const PreferenceValue* Find(const PreferenceMap& entries, std::string_view key) {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

int IntOr(const PreferenceMap& entries, std::string_view key, int defaultValue) {
    const PreferenceValue* value = Find(entries, key);
    const int* number = value ? std::get_if<int>(value) : nullptr;
    return number ? *number : defaultValue;
}

std::string StringOr(const PreferenceMap& entries, std::string_view key, std::string_view defaultValue) {
    const PreferenceValue* value = Find(entries, key);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

// Returns whether anything changed, so an unchanged store is never rewritten.
bool Assign(PreferenceMap& entries, std::string_view key, PreferenceValue value) {
    auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(std::string(key), std::move(value));
        return true;
    }
    // Variants compare by type first, so replacing the string "1" with the int 1 counts as a
    // change.
    if (it->second == value) return false;
    it->second = std::move(value);
    return true;
}

bool Erase(PreferenceMap& entries, std::string_view key) {
    auto it = entries.find(key);
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
}

// symlink_status does not follow links, so a dangling link still counts as existing. So does a
// path whose status cannot be read, because only a definite not_found gives false.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool ParsePreferences(std::string_view text, PreferenceMap& out, std::string& error) {
    out.clear();
    error.clear();
    if (text.empty()) return Fail(out, error, "the file is empty");
    size_t pos = 0;
    int lineNumber = 0;
    std::string key;
    std::string value;
    while (pos < text.size()) {
        ++lineNumber;
        const size_t end = text.find('\n', pos);
        // The last line needs its newline too; otherwise "end 12" cut to "end 1" could pass for a
        // whole footer.
        if (end == std::string_view::npos) return Fail(out, error, fmt::format("line {} is cut off", lineNumber));
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;

        if (lineNumber == 1) {
            // The match is exact, so a file converted to CRLF line endings fails here on the extra
            // '\r'.
            if (line != Header) return Fail(out, error, "bad header");
            continue;
        }
        // This cannot swallow an entry, since entries have a space as their second character.
        if (line.starts_with("end ")) {
            size_t count = 0;
            if (!ParseNumber(line.substr(4), count)) {
                return Fail(out, error, fmt::format("bad footer on line {}", lineNumber));
            }
            if (count != out.size()) {
                return Fail(out, error,
                            fmt::format("the footer counts {} entries but there are {}", count, out.size()));
            }
            if (pos != text.size()) {
                return Fail(out, error, fmt::format("data after the footer on line {}", lineNumber));
            }
            return true;
        }

        const char type = line.size() >= 2 && line[1] == ' ' ? line[0] : '\0';
        if (type != 'i' && type != 's') return Fail(out, error, fmt::format("bad line {}", lineNumber));
        const std::string_view rest = line.substr(2);
        const size_t space = rest.find(' ');
        // Only the first space separates, so "s k Forest walk" keeps "Forest walk" whole. With no
        // space the value is empty, which is fine for a string but fails as an int.
        const std::string_view rawValue = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (!Unescape(rest.substr(0, space), key)) {
            return Fail(out, error, fmt::format("bad escape in the key on line {}", lineNumber));
        }
        PreferenceValue entry;
        if (type == 'i') {
            int number = 0;
            if (!ParseNumber(rawValue, number)) return Fail(out, error, fmt::format("bad int on line {}", lineNumber));
            entry = number;
        } else {
            if (!Unescape(rawValue, value)) {
                return Fail(out, error, fmt::format("bad escape in the value on line {}", lineNumber));
            }
            entry = value;
        }
        // Keys are compared after unescaping, so "a" and "\x61" are duplicates.
        if (!out.emplace(key, std::move(entry)).second) {
            return Fail(out, error, fmt::format("duplicate key on line {}", lineNumber));
        }
    }
    return Fail(out, error, "no footer, the file was cut short");
}

// The map's sorted order makes the text depend only on the contents, not on the order in which
// keys were set.
std::string FormatPreferences(const PreferenceMap& entries) {
    std::string text(Header);
    text += '\n';
    for (const auto& [key, value] : entries) {
        const int* number = std::get_if<int>(&value);
        text += number ? "i " : "s ";
        AppendEscaped(text, key, true);
        if (number) {
            text += ' ';
            text += std::to_string(*number);
        } else if (const auto& str = std::get<std::string>(value); !str.empty()) {
            text += ' ';
            AppendEscaped(text, str, false);
        }
        text += '\n';
    }
    text += fmt::format("end {}\n", entries.size());
    return text;
}

// A string stored under the key also yields the default, since GetInt turns it into the 1 or 0
// passed in.
bool IPreferences::GetBool(std::string_view key, bool defaultValue) const {
    return GetInt(key, defaultValue ? 1 : 0) != 0;
}

void IPreferences::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool MemoryPreferences::HasKey(std::string_view key) const { return Find(_entries, key) != nullptr; }
int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
    return IntOr(_entries, key, defaultValue);
}
void MemoryPreferences::SetInt(std::string_view key, int value) { Assign(_entries, key, value); }
std::string MemoryPreferences::GetString(std::string_view key, std::string_view defaultValue) const {
    return StringOr(_entries, key, defaultValue);
}
void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
    Assign(_entries, key, std::string(value));
}
void MemoryPreferences::DeleteKey(std::string_view key) { Erase(_entries, key); }

FilePreferences::FilePreferences(std::string path) : _path(std::move(path)) { Load(); }

// A missing file is a normal first start and logs nothing. On a failed parse `_entries` is already
// empty, because Fail clears it.
void FilePreferences::Load() {
    FileRead read = ReadRegularFile(_path, MaxDataFileBytes);
    if (read.status == ReadStatus::Missing) return;
    std::string reason = read.reason;
    // A failed read skips the parse and keeps the read's own reason; a failed parse replaces it
    // with the parser's.
    if (read.Ok() && ParsePreferences(read.bytes, _entries, reason)) return;
    std::string moveError;
    if (auto aside = MoveFileAside(_path, AsideSuffix, moveError)) {
        Log::Error("Preferences: file '{}' is unreadable ({}); starting with defaults, the old file is kept as '{}'",
                   _path, reason, *aside);
        return;
    }
    _badFileInPlace = true;
    Log::Error("Preferences: file '{}' is unreadable ({}); starting with defaults, it could not be moved aside ({}) "
               "and will not be saved over",
               _path, reason, moveError);
}

bool FilePreferences::HasKey(std::string_view key) const { return Find(_entries, key) != nullptr; }
int FilePreferences::GetInt(std::string_view key, int defaultValue) const {
    return IntOr(_entries, key, defaultValue);
}
// The |= keeps an earlier pending change when this call changes nothing. Setting a value and then
// setting it back still leaves the store dirty.
void FilePreferences::SetInt(std::string_view key, int value) { _dirty |= Assign(_entries, key, value); }
std::string FilePreferences::GetString(std::string_view key, std::string_view defaultValue) const {
    return StringOr(_entries, key, defaultValue);
}
void FilePreferences::SetString(std::string_view key, std::string_view value) {
    _dirty |= Assign(_entries, key, std::string(value));
}
void FilePreferences::DeleteKey(std::string_view key) { _dirty |= Erase(_entries, key); }

void FilePreferences::Save() {
    if (!_dirty) return;
    // The bad file may have been removed since Load, in which case there is nothing to move and
    // saving can go ahead.
    if (_badFileInPlace && Exists(_path)) {
        std::string moveError;
        auto aside = MoveFileAside(_path, AsideSuffix, moveError);
        if (!aside) {
            Log::Warning("Preferences: not saving '{}'; the unreadable file there still could not be moved aside ({})",
                         _path, moveError);
            // `_dirty` and `_badFileInPlace` both stay set, so the next Save tries the move again.
            return;
        }
        Log::Info("Preferences: the unreadable file '{}' is now kept as '{}'", _path, *aside);
    }
    // Cleared before the write, whatever its result: the unreadable file has left this path by
    // now, so a retry must not move anything aside.
    _badFileInPlace = false;
    if (WriteFileAtomically(_path, FormatPreferences(_entries), &_hooks)) _dirty = false;
}

}  // namespace td
