#pragma once
// The language a grown-up picks in the settings. Kept in the preferences; it goes before the
// device's language, and a language asked on the command line goes before both (without being
// kept). Choosing switches the localisation at once, so texts and voice follow on the same frame.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Preferences.h"
#include "engine/localization/Localization.h"

namespace td {

class LanguageChoice {
public:
    static constexpr std::string_view Key = "settings.language";

    LanguageChoice(IPreferences& preferences, Localization& localization);
    LanguageChoice(const LanguageChoice&) = delete;
    LanguageChoice& operator=(const LanguageChoice&) = delete;

    // Run after the device's language is selected. A kept choice the game no longer has is logged
    // and left alone (the device's language stays); so is an unknown commandLine code.
    void Initialize(std::string_view commandLine = "");
    // Makes `code` current and keeps it, written at once. An unknown code changes nothing.
    void Choose(std::string_view code);

    // The languages offered, in the localisation's order, each with its own name.
    struct Option {
        std::string code;
        std::string name;
    };
    std::vector<Option> Options() const;
    ReadOnlyObservable<std::string> Current() const { return _localization.CurrentLanguage(); }

private:
    IPreferences& _preferences;
    Localization& _localization;
};

}  // namespace td
