/*
 * Builds localisation keys from a fixed prefix and an id or number, and has Translate turn them
 * into the text to be spoken.
 */
#include "audio/speech/SpeechHelper.h"

#include <fmt/format.h>

namespace td {

std::string SpeechHelper::ElementIdToSpeechText(const Localization& localization, std::string_view elementId) {
    // The id "cat" looks up "speech_cat".
    return localization.Translate(fmt::format("speech_{}", elementId));
}

void SpeechServiceExtensions::SpeakRandomComplimentKid(ISpeechService& service, const Localization& localization,
                                                       IRandom& random) {
    const int number = random.Range(1, ComplimentKidCount);
    service.Speak(localization.Translate(fmt::format("compliment_kid_{}", number)));
}

}  // namespace td
