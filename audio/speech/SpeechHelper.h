#pragma once
// The localisation terms the game speaks: element names and the children's praise.
#include <string>
#include <string_view>

#include "audio/SpeechService.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"

namespace td {

namespace SpeechHelper {
// The current language's "speech_" + elementId (whatever Translate gives when it is missing).
std::string ElementIdToSpeechText(const Localization& localization, std::string_view elementId);
}  // namespace SpeechHelper

namespace SpeechServiceExtensions {
inline constexpr int ComplimentKidCount = 5;  // "compliment_kid_1" .. "compliment_kid_5"
// Says one of the praise terms, picked uniformly, through the service's own output.
void SpeakRandomComplimentKid(ISpeechService& service, const Localization& localization, IRandom& random);
}  // namespace SpeechServiceExtensions

}  // namespace td
