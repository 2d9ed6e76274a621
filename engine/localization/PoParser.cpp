/*
 * Reads PO text into a map of terms and the header's language, noting problems by line and
 * carrying on after them. ParsePo trims the input and feeds it line by line to Parser, which
 * gathers one Entry at a time; `_target` remembers which field a following quoted line extends. An
 * entry has no end mark, so the next keyword or comment, or Finish at the end of the text,
 * triggers Flush, which checks it and stores it. ReportDropped has to come last, after the final
 * problem has been counted.
 */
#include "engine/localization/PoParser.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace td {
namespace {

// '\r' counts as space, so lines ending in CRLF read the same as those ending in LF. '\n' is
// absent because callers split on it first.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Works on the decoded msgstr, where each "\n" escape is already a real line break. "Language:
// pt_BR" gives "pt_BR"; the first such line decides, even if its value is empty.
std::string LanguageFromHeader(std::string_view header) {
    while (!header.empty()) {
        size_t end = header.find('\n');
        std::string_view line = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (EqualsNoCase(Trim(line.substr(0, colon)), "Language")) return std::string(Trim(line.substr(colon + 1)));
    }
    return {};
}

// One quoted string starting at `s` (after leading spaces). Returns the decoded text, or the
// reason it could not be read.
struct Quoted {
    std::string text;
    std::string error;
};

// On failure `text` is empty and `error` is set, so callers need to test only `error`.
Quoted ReadQuoted(std::string_view s) {
    s = Trim(s);
    if (s.empty() || s.front() != '"') return {{}, "expected a quoted string"};
    Quoted out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') break;
        if (c != '\\') {
            out.text += c;
            continue;
        }
        // Steps onto the escaped character, so an escaped quote does not end the string. A
        // backslash as the last character leaves nothing to escape.
        if (++i == s.size()) return {{}, "unterminated string"};
        switch (s[i]) {
            case 'n': out.text += '\n'; break;
            case 't': out.text += '\t'; break;
            case 'r': out.text += '\r'; break;
            case '"': out.text += '"'; break;
            case '\\': out.text += '\\'; break;
            case '\'': out.text += '\''; break;
            case '?': out.text += '?'; break;
            case 'a': out.text += '\a'; break;
            case 'b': out.text += '\b'; break;
            case 'f': out.text += '\f'; break;
            case 'v': out.text += '\v'; break;
            default: {
                unsigned char bad = static_cast<unsigned char>(s[i]);
                // Only printable ASCII is quoted as it is; other bytes are shown in hex so the
                // message itself stays readable text.
                if (bad >= 0x20 && bad < 0x7f) return {{}, fmt::format("bad escape '\\{}'", s[i])};
                return {{}, fmt::format("bad escape '\\' followed by byte 0x{:02x}", bad)};
            }
        }
    }
    // The loop ran off the end without meeting a closing quote.
    if (i >= s.size()) return {{}, "unterminated string"};
    if (!Trim(s.substr(i + 1)).empty()) return {{}, "text after the closing quote"};
    // Checked after decoding, on the text that would be stored.
    if (!IsValidUtf8(out.text)) return {{}, "invalid UTF-8"};
    return out;
}

class Parser {
public:
    // Writes straight into `result`, which must outlive the parser.
    explicit Parser(PoParseResult& result) : _result(result) {}

    void Line(std::string_view line, size_t number) {
        _line = number;
        line = Trim(line);
        if (line.empty()) return;
        if (line.front() == '#') return Comment(line);
        if (line.front() == '"') return Continuation(line);
        // The keyword ends at a space or a quote, so msgid"x" without a space is read too.
        size_t end = 0;
        while (end < line.size() && !IsSpace(line[end]) && line[end] != '"') ++end;
        Keyword(line.substr(0, end), line.substr(end));
    }

    void Finish() { Flush(); }

    void Problem(size_t line, std::string_view what) {
        if (_result.problems.size() < PoMaxProblems) {
            _result.problems.push_back(fmt::format("line {}: {}", line, what));
        } else {
            ++_dropped;
        }
    }
    // Adds its line past the limit, so the list can hold PoMaxProblems + 1 items.
    void ReportDropped() {
        if (_dropped > 0) _result.problems.push_back(fmt::format("{} more problems not listed", _dropped));
    }

private:
    // With None, a quoted line is an error. Plural and OtherStr accept quoted lines and check
    // them, but their text is not kept.
    enum class Target { None, Context, Id, Plural, Str, OtherStr };

    struct Entry {
        size_t line = 0;
        std::optional<std::string> context;
        std::optional<std::string> id;
        std::optional<std::string> str;  // msgstr or msgstr[0]
        bool idSeen = false;             // a msgid keyword, even one whose string was bad
        bool hasAnyStr = false;          // msgstr or msgstr[n] for any n
        bool fuzzy = false;
        // Flush drops such an entry without a second message, since the problem was noted when it
        // was found.
        bool bad = false;
        bool started = false;
    };

    void Comment(std::string_view line) {
        // A comment after msgstr belongs to the next entry.
        if (_entry.hasAnyStr) Flush();
        // A quoted line after a comment no longer continues the string before it.
        _target = Target::None;
        if (line.size() < 2 || line[1] != ',') return;
        std::string_view flags = line.substr(2);
        while (!flags.empty()) {
            size_t comma = flags.find(',');
            // Held until Start opens the next entry, because the flag line comes before the msgid
            // it applies to.
            if (Trim(flags.substr(0, comma)) == "fuzzy") _pendingFuzzy = true;
            if (comma == std::string_view::npos) break;
            flags.remove_prefix(comma + 1);
        }
    }

    void Continuation(std::string_view line) {
        if (_target == Target::None) {
            Problem(_line, "string without a keyword before it");
            return;
        }
        Quoted q = ReadQuoted(line);
        if (!q.error.empty()) return Bad(q.error);
        // The optionals can be dereferenced here: Context, Id and Str become the target only
        // through Value, which fills the field, and Bad and Flush move the target away.
        switch (_target) {
            case Target::Context: *_entry.context += q.text; break;
            case Target::Id: *_entry.id += q.text; break;
            case Target::Str: *_entry.str += q.text; break;
            default: break;
        }
    }

    void Keyword(std::string_view word, std::string_view rest) {
        if (word == "msgctxt") {
            Flush();
            Start();
            return Value(Target::Context, rest);
        }
        if (word == "msgid") {
            // A msgid right after msgctxt does not flush, so the two form one entry.
            if (_entry.idSeen || _entry.hasAnyStr) Flush();
            Start();
            // Set before the string is read, so a bad msgid string does not also make its msgstr
            // look like a stray one.
            _entry.idSeen = true;
            return Value(Target::Id, rest);
        }
        if (word == "msgid_plural") {
            if (!_entry.idSeen || _entry.hasAnyStr) return Bad("msgid_plural without a msgid before it");
            return Value(Target::Plural, rest);
        }
        bool plain = word == "msgstr";
        // "msgstr[" and "]" take 8 characters, so a longer word has at least one character of
        // index.
        bool indexed = word.starts_with("msgstr[") && word.size() > 8 && word.back() == ']';
        if (plain || indexed) {
            // A msgstr after a finished entry is a stray one; the finished entry stays.
            if (plain && _entry.hasAnyStr) Flush();
            if (!_entry.idSeen) {
                Bad("msgstr without a msgid before it");
                if (_entry.started) _entry.hasAnyStr = true;  // so the next msgid starts afresh
                return;
            }
            bool first = plain;
            if (indexed) {
                // "msgstr[0]" has 9 characters, so one is taken from position 7: "0".
                std::string_view index = word.substr(7, word.size() - 8);
                if (index.size() > 3 || index.find_first_not_of("0123456789") != std::string_view::npos) {
                    return Bad(fmt::format("bad plural index '{}'", index));
                }
                // An index made up of zeros is the first form, "00" included.
                first = index.find_first_not_of('0') == std::string_view::npos;
            }
            _entry.hasAnyStr = true;
            // Other plural forms, and texts of an entry already spoiled, are still read so that a
            // broken string is reported, but they are not stored.
            if (_entry.bad || !first) return Value(Target::OtherStr, rest);
            if (_entry.str) return Bad("second msgstr[0] in one entry");
            // Created before Value runs, because Value assigns through the optional.
            _entry.str = std::string();
            return Value(Target::Str, rest);
        }
        // A junk line ends a finished entry (kept) and spoils a half-read one.
        if (_entry.hasAnyStr) Flush();
        Bad("not a keyword, string or comment");
    }

    void Value(Target target, std::string_view rest) {
        Quoted q = ReadQuoted(rest);
        if (!q.error.empty()) return Bad(q.error);
        _target = target;
        if (target == Target::Context) _entry.context = std::move(q.text);
        else if (target == Target::Id) _entry.id = std::move(q.text);
        else if (target == Target::Str) *_entry.str = std::move(q.text);
    }

    void Start() {
        // The second call, for a msgid after its msgctxt, changes nothing, so problems found by
        // Flush name the msgctxt line.
        if (_entry.started) return;
        _entry.started = true;
        _entry.line = _line;
        // Taking the flag also clears it, so it marks one entry only.
        _entry.fuzzy = std::exchange(_pendingFuzzy, false);
    }

    // The problem spoils the entry being read; its continuation lines are swallowed quietly.
    void Bad(std::string_view what) {
        Problem(_line, what);
        if (_entry.started) _entry.bad = true;
        _target = Target::OtherStr;
    }

    void Flush() {
        // The state is reset before the checks, so each early return below leaves the parser ready
        // for a new entry.
        Entry entry = std::exchange(_entry, Entry{});
        _target = Target::None;
        if (!entry.started || entry.bad) return;
        if (!entry.id) return Problem(entry.line, "msgctxt without a msgid");
        if (!entry.hasAnyStr) return Problem(entry.line, "msgid without a msgstr");
        if (!entry.str) return Problem(entry.line, "plural entry without msgstr[0]");
        // An empty msgid without a context is the header. It is handled before the fuzzy test, so
        // a header marked fuzzy still gives its language.
        if (entry.id->empty() && !entry.context) {
            if (_sawHeader) return Problem(entry.line, "second header entry");
            _sawHeader = true;
            _result.language = LanguageFromHeader(*entry.str);
            return;
        }
        // Not a problem, just untranslated: leaving the term out lets Localization::Translate fall
        // back to the default language.
        if (entry.fuzzy || entry.str->empty()) return;
        std::string key = entry.context ? PoContextKey(*entry.context, *entry.id) : std::move(*entry.id);
        // Within one text the first entry stays, because emplace does not overwrite; across texts
        // Localization::Add lets the later one win.
        if (!_result.entries.emplace(std::move(key), std::move(*entry.str)).second) {
            Problem(entry.line, "duplicate msgid; the first one is kept");
        }
    }

    PoParseResult& _result;
    Entry _entry;
    Target _target = Target::None;
    bool _pendingFuzzy = false;
    bool _sawHeader = false;
    size_t _line = 0;
    size_t _dropped = 0;
};

}  // namespace

// Terms with a context are stored under this joined key, so a lookup has to pass the same string.
std::string PoContextKey(std::string_view context, std::string_view id) {
    std::string key;
    key.reserve(context.size() + 1 + id.size());
    key.append(context);
    key += PoContextSeparator;
    key.append(id);
    return key;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char c = byte(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned int min = 0, code = 0;
        if ((c & 0xe0) == 0xc0) length = 2, min = 0x80, code = c & 0x1f;
        else if ((c & 0xf0) == 0xe0) length = 3, min = 0x800, code = c & 0x0f;
        else if ((c & 0xf8) == 0xf0) length = 4, min = 0x10000, code = c & 0x07;
        else return false;
        // Compares what is left, so the reads of byte(i + k) below stay inside the text.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3f);
        }
        // `min` rejects overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 a three-byte
        // sequence must reach. Surrogates and codes above 0x10FFFF fail too.
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

PoParseResult ParsePo(std::string_view text) {
    PoParseResult result;
    Parser parser(result);
    // Left in place, a byte order mark would stick to the first keyword or comment and turn that
    // line into junk.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    bool cut = false;
    if (text.size() > PoMaxTextBytes) {
        // Keep whole lines only, so the cut does not show up as a broken string.
        size_t end = text.rfind('\n', PoMaxTextBytes);
        // Without a line break in reach, nothing is kept.
        text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
        cut = true;
    }
    size_t number = 1;
    while (!text.empty()) {
        size_t end = text.find('\n');
        parser.Line(text.substr(0, end), number++);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    parser.Finish();
    // `number` is now the first line not read: after three lines it is 4.
    if (cut) parser.Problem(number, fmt::format("the text is over {} bytes; the rest is ignored", PoMaxTextBytes));
    parser.ReportDropped();
    return result;
}

}  // namespace td
