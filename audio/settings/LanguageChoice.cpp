/*
 * Settles which language is current by applying the candidates from weakest to strongest, each
 * replacing the one before. Only Choose writes to the preferences, so a start with a command line
 * language leaves the kept choice as it was.
 */
#include "audio/settings/LanguageChoice.h"

#include "engine/core/Log.h"

namespace td {

LanguageChoice::LanguageChoice(IPreferences& preferences, Localization& localization)
    : _preferences(preferences), _localization(localization) {}

void LanguageChoice::Initialize(std::string_view commandLine) {
    if (_preferences.HasKey(Key)) {
        const std::string kept = _preferences.GetString(Key);
        // Checked against the enabled languages because a stored code can outlive the language it
        // names.
        if (_localization.IsEnabled(kept)) _localization.SetCurrentLanguage(kept);
        else Log::Warning("LanguageChoice: the kept language '{}' is not one of the game's; using the device's", kept);
    }
    if (commandLine.empty()) return;
    // "pt_BR" and "pt-BR" name the same language as "pt".
    const std::string code = Localization::LanguageFromLocale(commandLine);
    // Runs after the kept choice and so overrides it: with "de" kept and "pt_BR" asked, "pt"
    // becomes current if enabled.
    if (_localization.IsEnabled(code)) _localization.SetCurrentLanguage(code);
    else Log::Warning("Localization: --lang {} is not one of the game's languages", commandLine);
}

void LanguageChoice::Choose(std::string_view code) {
    // Tested before anything is set or stored, so Choose never stores a code that isn't enabled.
    if (!_localization.IsEnabled(code)) {
        Log::Warning("LanguageChoice: '{}' is not one of the game's languages; nothing changed", code);
        return;
    }
    Log::Info("LanguageChoice: '{}' chosen", code);
    _localization.SetCurrentLanguage(code);
    _preferences.SetString(Key, code);
    _preferences.Save();
}

std::vector<LanguageChoice::Option> LanguageChoice::Options() const {
    std::vector<Option> options;
    for (const auto& code : _localization.EnabledLanguages()) options.push_back({code, _localization.NameOf(code)});
    return options;
}

}  // namespace td
