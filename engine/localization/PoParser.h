#pragma once
// Reads gettext .po texts: the few parts of the format our translators' tools write.
//
//  - msgid / msgstr with "..." continuation lines; escapes \n \t \r \" \\ \' \? \a \b \f \v.
//  - Comments (#, #., #:, #|, #~) are skipped; a "#, fuzzy" entry is left out.
//  - An entry with msgctxt is keyed ctxt + PoContextSeparator + id, as gettext itself does,
//    so it never shadows the plain term; use PoContextKey to look it up.
//  - Plural entries (msgid_plural / msgstr[n]) are read with msgstr[0]; the voice speaks one form.
//  - The header (msgid "") is not an entry; its "Language: xx" line fills `language`
//    (a fuzzy header still counts: editors mark fresh files fuzzy).
//  - An empty msgstr is an untranslated entry and is left out.
//
// Bad input never throws: an entry with a problem is dropped, the entries around it are kept and
// each problem is listed as "line N: what". Texts over PoMaxTextBytes are read up to the limit.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace td {

inline constexpr char PoContextSeparator = '\x04';
inline constexpr size_t PoMaxTextBytes = 16u << 20;
inline constexpr size_t PoMaxProblems = 100;  // later ones are counted in one last line

struct PoParseResult {
    std::string language;  // from the header, trimmed; empty when absent
    std::map<std::string, std::string> entries;
    std::vector<std::string> problems;
};

PoParseResult ParsePo(std::string_view text);

std::string PoContextKey(std::string_view context, std::string_view id);

// Well-formed UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace td
