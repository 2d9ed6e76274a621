/*
 * Steps through a stored list of languages in a ring.
 */
#include "audio/speech/LanguageChanger.h"

#include "engine/core/Log.h"

namespace td {

LanguageChanger::LanguageChanger(Localization& localization)
    : _localization(localization), _languages(localization.EnabledLanguages()) {
    Log::Warning("LANGUAGE CHANGER, PRESS '{}' FOR NEXT LANGUAGE", Key);
}

void LanguageChanger::CycleLanguage() {
    if (_languages.empty()) return;
    _localization.SetCurrentLanguage(_languages[_position]);
    // With three languages the position runs 0, 1, 2, 0; the empty check above prevents a modulo
    // by zero.
    _position = (_position + 1) % _languages.size();
}

}  // namespace td
