/*
 * Keeps one table of terms per language and looks texts up in the current language first, then in
 * the default one. AddLanguage and LoadDirectory both parse PO text and hand the result to Add,
 * which creates or extends the language and makes the first one default and current. Changes of
 * language go through the observable _current, which is how labels learn of them. The locale
 * helpers reduce strings such as "pt_BR.UTF-8" to the code and region used as keys and culture. A
 * language has to be added before it can be selected, made the default or given a region.
 */
#include "engine/localization/Localization.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {
namespace {

namespace fs = std::filesystem;

struct KnownLanguage {
    std::string_view code;
    std::string_view region;
    std::string_view name;
};

// A language outside this table can still be added: it starts with no region, and its code stands
// in for a missing display name.
constexpr KnownLanguage KnownLanguages[] = {
    {"en", "US", "English"},  {"ru", "RU", "Русский"}, {"de", "DE", "Deutsch"},
    {"fr", "FR", "Français"}, {"es", "ES", "Español"}, {"uk", "UA", "Українська"},
    {"it", "IT", "Italiano"}, {"pt", "BR", "Português"}, {"nl", "NL", "Nederlands"},
    {"pl", "PL", "Polski"},   {"tr", "TR", "Türkçe"},   {"zh", "CN", "中文"},
};

const KnownLanguage* Known(std::string_view code) {
    for (auto& known : KnownLanguages)
        if (known.code == code) return &known;
    return nullptr;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Plain ASCII arithmetic, so the result does not depend on the C locale as std::tolower's does.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLanguageCode(std::string_view code) {
    return (code.size() == 2 || code.size() == 3) &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// "ru_RU.UTF-8@euro" -> {"ru", "RU"}; LANGUAGE lists ("ru:en") give their first item.
struct LocaleParts {
    std::string_view language;
    std::string_view region;
};

// Cuts the encoding, modifier or list tail first, then splits at the first "_" or "-".
// "zh-Hans-CN" gives the region "Hans-CN", which RegionFromLocale turns down because it is not two
// letters. Both parts are views into the caller's string and must not outlive it.
LocaleParts SplitLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(":.@"));
    size_t sep = locale.find_first_of("_-");
    LocaleParts parts{locale.substr(0, sep), {}};
    if (sep != std::string_view::npos) parts.region = locale.substr(sep + 1);
    return parts;
}

bool ReadSmallFile(const fs::path& path, std::string& text, std::string& error) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Checked before opening, so an oversized file is refused whole instead of being read into
    // memory and cut by ParsePo.
    if (size > PoMaxTextBytes) {
        error = fmt::format("{} bytes is over the {} byte limit", size, PoMaxTextBytes);
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "read failed";
        return false;
    }
    return true;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string joined;
    for (auto& problem : problems) {
        if (!joined.empty()) joined += "; ";
        joined += problem;
    }
    return joined;
}

}  // namespace

Localization::Localization() = default;

void Localization::AddLanguage(std::string_view code, std::string_view displayName, std::string_view poText) {
    TD_ASSERT(IsLanguageCode(code), "pass a lower-case ISO 639 code such as \"en\"; set the region with SetRegion");
    Add(code, displayName, ParsePo(poText), fmt::format("language '{}'", code));
}

// `displayName` counts only when the code is new. `parsed` is taken by value so that its texts can
// be moved into the table.
void Localization::Add(std::string_view code, std::string_view displayName, PoParseResult parsed,
                       std::string_view source) {
    if (!parsed.problems.empty()) {
        Log::Warning("Localization: {} problem(s) in {}: {}", parsed.problems.size(), source,
                     JoinProblems(parsed.problems));
    }
    auto it = _languages.find(code);
    if (it == _languages.end()) {
        Language language;
        language.name = displayName.empty() ? NativeName(code) : std::string(displayName);
        language.region = DefaultRegion(code);
        it = _languages.emplace(std::string(code), std::move(language)).first;
        _order.emplace_back(code);
    }
    for (auto& [term, text] : parsed.entries) it->second.terms.insert_or_assign(term, std::move(text));
    // Runs last, with the terms merged and _default set, so whoever reacts to the change of
    // _current can already translate. Later calls leave _current alone.
    if (_default.empty()) {
        _default = std::string(code);
        _current.Set(_default);
    }
}

size_t Localization::LoadDirectory(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> files;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        Log::Warning("Localization: cannot read the folder {}: {}", folder.string(), ec.message());
        return 0;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The type query has its own error code, so one entry that cannot be examined is passed
        // over without ending the listing.
        std::error_code typeError;
        if (it->path().extension() == ".po" && it->is_regular_file(typeError)) files.push_back(it->path());
    }
    // Files found before the error are still loaded.
    if (ec) Log::Warning("Localization: listing {} stopped early: {}", folder.string(), ec.message());
    // Directory order is unspecified, and the order matters: the first language added becomes the
    // default, and a later file's text replaces an earlier one's. With "de.po" and "en.po" and
    // nothing added before, "de" becomes the default.
    std::sort(files.begin(), files.end());

    size_t added = 0;
    for (auto& path : files) {
        std::string text, error;
        if (!ReadSmallFile(path, text, error)) {
            Log::Warning("Localization: skipped {}: {}", path.string(), error);
            continue;
        }
        PoParseResult parsed = ParsePo(text);
        std::string locale = parsed.language.empty() ? path.stem().string() : parsed.language;
        // A header of "pt_BR" gives the code "pt"; the region is taken from the same string
        // further down.
        std::string code = LanguageFromLocale(locale);
        if (!IsLanguageCode(code)) {
            Log::Warning("Localization: skipped {}: no language code in its header or name", path.string());
            continue;
        }
        // Has to be asked before Add, which inserts the code.
        bool isNew = !IsEnabled(code);
        // The file names its language itself where it has the term; the built-in name otherwise.
        auto named = parsed.entries.find("language_name");
        // A copy, because `named` points into `parsed`, which is moved away in the call to Add.
        std::string displayName = named == parsed.entries.end() ? std::string() : named->second;
        Add(code, displayName, std::move(parsed), path.string());
        std::string region = RegionFromLocale(locale);
        // A further file for a known language adds terms but leaves its region as it was.
        if (isNew && !region.empty()) SetRegion(code, region);
        // Counts files, not languages: two files for "ru" add 2.
        ++added;
    }
    return added;
}

bool Localization::IsEnabled(std::string_view code) const { return _languages.find(code) != _languages.end(); }

const std::string& Localization::DefaultLanguage() const { return _default; }

void Localization::SetDefaultLanguage(std::string_view code) {
    if (!IsEnabled(code)) {
        Log::Warning("Localization: cannot make '{}' the default language: it is not enabled", code);
        return;
    }
    // The current language stays as it is; Translate uses the new fallback from its next call.
    _default = std::string(code);
}

const std::string& Localization::CurrentLanguageName() const {
    // Gives the returned reference something lasting to point at when no language is current.
    static const std::string none;
    auto* language = Find(_current.Value());
    return language ? language->name : none;
}

std::string Localization::NameOf(std::string_view code) const {
    auto* language = Find(code);
    return language ? language->name : std::string(code);
}

void Localization::SetCurrentLanguage(std::string_view code) {
    if (!IsEnabled(code)) {
        Log::Warning("Localization: unknown language '{}'; staying with '{}'", code, _current.Value());
        return;
    }
    _current.Set(std::string(code));
}

// An unreadable locale such as "C" yields an empty code and so ends at the default. With no
// languages added, nothing changes.
void Localization::SelectStartLanguage(std::string_view localeString) {
    std::string code = LanguageFromLocale(localeString);
    if (IsEnabled(code)) _current.Set(code);
    else if (!_default.empty()) _current.Set(_default);
}

std::string Localization::Culture() const {
    const std::string& region = Region();
    if (region.empty()) return _current.Value();
    return fmt::format("{}-{}", _current.Value(), region);
}

const std::string& Localization::Region() const {
    static const std::string none;
    auto* language = Find(_current.Value());
    return language ? language->region : none;
}

void Localization::SetRegion(std::string_view code, std::string_view region) {
    auto it = _languages.find(code);
    if (it == _languages.end()) {
        Log::Warning("Localization: cannot set the region of unknown language '{}'", code);
        return;
    }
    // Only the case is normalised: "br" is stored as "BR", and the length is not checked. An empty
    // region makes Culture return the bare code.
    std::string upper(region);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    it->second.region = std::move(upper);
}

std::string Localization::TwoLetterIsoLanguageName() const { return _current.Value(); }

// The parser stores no empty or fuzzy texts, so a term left untranslated in the current language
// misses the first lookup and falls through to the default.
std::string Localization::Translate(std::string_view term) const {
    if (auto* text = Lookup(_current.Value(), term)) return *text;
    if (auto* text = Lookup(_default, term)) return *text;
    // insert reports true only for a term not yet in the set, which keeps a label redrawn often
    // from filling the log. The set is mutable because Translate is const.
    if (_reportedMissing.insert(std::string(term)).second) {
        Log::Warning("Localization: no translation for term '{}'", term);
    }
    return std::string(term);
}

bool Localization::HasTranslation(std::string_view term) const {
    return Lookup(_current.Value(), term) || Lookup(_default, term);
}

const Localization::Language* Localization::Find(std::string_view code) const {
    auto it = _languages.find(code);
    return it == _languages.end() ? nullptr : &it->second;
}

// Null means either that the language is not enabled or that it lacks the term; Translate treats
// both alike. The pointer refers to the stored text, so it must not be kept while terms are being
// merged in.
const std::string* Localization::Lookup(std::string_view code, std::string_view term) const {
    auto* language = Find(code);
    if (!language) return nullptr;
    auto it = language->terms.find(term);
    return it == language->terms.end() ? nullptr : &it->second;
}

std::string Localization::LanguageFromLocale(std::string_view locale) {
    std::string_view language = SplitLocale(locale).language;
    if (language == "C" || language == "POSIX") return {};
    // Letters of either case pass here and are lowered below, so "PT-br" gives "pt".
    if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), IsLetter)) {
        return {};
    }
    std::string code(language);
    std::transform(code.begin(), code.end(), code.begin(), Lower);
    return code;
}

std::string Localization::RegionFromLocale(std::string_view locale) {
    if (LanguageFromLocale(locale).empty()) return {};
    std::string_view region = SplitLocale(locale).region;
    // Numeric regions are dropped as well: "es_419" gives an empty region, and LoadDirectory then
    // keeps the language's default one.
    if (region.size() != 2 || !std::all_of(region.begin(), region.end(), IsLetter)) return {};
    std::string upper(region);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

std::string Localization::DefaultRegion(std::string_view code) {
    auto* known = Known(code);
    return known ? std::string(known->region) : std::string();
}

std::string Localization::NativeName(std::string_view code) {
    auto* known = Known(code);
    return known ? std::string(known->name) : std::string(code);
}

}  // namespace td
