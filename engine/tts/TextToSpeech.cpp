#include "engine/tts/TextToSpeech.h"

#include <fmt/format.h>

#include <utility>

namespace td {

std::string ToString(const TtsVoice& voice) { return fmt::format("{} [{}]", voice.name, voice.culture); }

std::optional<TtsVoice> PickVoice(const std::vector<TtsVoice>& voices, std::string_view language,
                                  std::string_view region) {
    const TtsVoice* first = nullptr;
    for (const auto& voice : voices) {
        if (language.empty() || voice.language != language) continue;
        if (!first) first = &voice;
        // The engine's own first choice stands when it names a region ("en" stays "en-GB").
        if (region.empty() || first->culture != first->language) break;
        const std::string_view culture = voice.culture;
        if (culture.size() == language.size() + 1 + region.size() && culture.substr(language.size() + 1) == region)
            return voice;
    }
    return first ? std::optional<TtsVoice>(*first) : std::nullopt;
}

std::optional<TtsVoice> ITextToSpeechEngine::FindVoice(std::string_view language, std::string_view fallback,
                                                       std::string_view region) const {
    if (auto voice = PickVoice(Voices(), language, region)) return voice;
    return PickVoice(Voices(), fallback);
}

UtteranceId NullTextToSpeechEngine::Speak(const std::string& /*text*/, const std::optional<TtsVoice>& /*voice*/,
                                          float /*rate*/, float /*pitch*/, float /*volume*/) {
    _pending.push_back(++_lastId);
    return _lastId;
}

void NullTextToSpeechEngine::Update() {
    if (std::exchange(_reloadPending, false)) NotifyVoicesReady();
    // A listener may speak again; that utterance fails at the next Update, not this one.
    auto failing = std::move(_pending);
    _pending.clear();
    for (auto id : failing) NotifyFailed({id, "no text-to-speech engine on this platform"});
}

}  // namespace td
