#include "engine/tts/TextToSpeech.h"

#include <fmt/format.h>

#include <utility>

namespace td {

std::string ToString(const TtsVoice& voice) { return fmt::format("{} [{}]", voice.name, voice.culture); }

std::optional<TtsVoice> ITextToSpeechEngine::FindVoice(std::string_view language, std::string_view fallback) const {
    for (const auto* wanted : {&language, &fallback}) {
        if (wanted->empty()) continue;
        for (const auto& voice : Voices())
            if (voice.language == *wanted) return voice;
    }
    return std::nullopt;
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
