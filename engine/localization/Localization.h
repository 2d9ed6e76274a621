#pragma once
// The app's translations: the languages a build ships, which one is current, and the lookup of
// terms (element names, numbers, praise) with a fallback to the default language and then to the
// term itself, so a missing translation shows the key instead of nothing.
//
// Language codes are ISO 639 codes in lower case ("en", "ru"); each language has a region
// ("US", "RU") that makes up its culture ("en-US").
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ObservableValue.h"
#include "engine/localization/PoParser.h"

namespace td {

class Localization {
public:
    Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The first language added is the default and starts as current. Adding a code again merges
    // its terms in (a later text wins) and keeps the first display name. Problems in the text are
    // logged as one warning.
    void AddLanguage(std::string_view code, std::string_view displayName, std::string_view poText);
    // Adds every *.po file of `folder` in file-name order; the code comes from the header's
    // "Language:" line, else from the file name ("ru.po", "pt_BR.po"). A region in it ("pt_BR")
    // becomes the language's region, and its "language_name" term the language's name. Returns the
    // number of files added.
    size_t LoadDirectory(const std::filesystem::path& folder);

    const std::vector<std::string>& EnabledLanguages() const { return _order; }
    bool IsEnabled(std::string_view code) const;
    const std::string& DefaultLanguage() const;
    // Makes an enabled language the one the others fall back to.
    void SetDefaultLanguage(std::string_view code);

    ReadOnlyObservable<std::string> CurrentLanguage() const { return _current.AsReadOnly(); }
    const std::string& CurrentLanguageName() const;
    // An enabled language's own name ("Deutsch"); the code itself when it is not enabled.
    std::string NameOf(std::string_view code) const;
    // An unknown code is logged and changes nothing.
    void SetCurrentLanguage(std::string_view code);
    // Picks the language of a system locale ("ru_RU.UTF-8") if enabled, else the default.
    void SelectStartLanguage(std::string_view localeString);

    std::string Culture() const;  // "en-US"; just "xx" when the language has no region
    const std::string& Region() const;
    void SetRegion(std::string_view code, std::string_view region);
    std::string TwoLetterIsoLanguageName() const;

    // The current language's text for `term`, else the default language's, else the term itself
    // (logged once per term).
    std::string Translate(std::string_view term) const;
    bool HasTranslation(std::string_view term) const;  // in the current or the default language

    // "ru_RU.UTF-8" -> "ru", "de" -> "de"; "C", "POSIX" and anything unreadable -> "".
    static std::string LanguageFromLocale(std::string_view locale);
    // "ru_RU.UTF-8" -> "RU", "en" -> "".
    static std::string RegionFromLocale(std::string_view locale);
    static std::string DefaultRegion(std::string_view code);  // "en" -> "US"; "" when unknown
    static std::string NativeName(std::string_view code);     // "de" -> "Deutsch"; the code when unknown

private:
    struct Language {
        std::string name;
        std::string region;
        std::map<std::string, std::string, std::less<>> terms;
    };

    void Add(std::string_view code, std::string_view displayName, PoParseResult parsed, std::string_view source);
    const Language* Find(std::string_view code) const;
    const std::string* Lookup(std::string_view code, std::string_view term) const;

    std::map<std::string, Language, std::less<>> _languages;
    std::vector<std::string> _order;
    std::string _default;
    ObservableValue<std::string> _current;
    mutable std::set<std::string, std::less<>> _reportedMissing;
};

}  // namespace td
