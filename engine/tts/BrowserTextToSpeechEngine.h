#pragma once
// The browser's own voice (speechSynthesis), for the few texts the clip bank has no clip of. The
// browser plays the speech itself: what reaches the mixer is a short silence, delivered once the
// browser has finished speaking, so "speech ended" still follows the real end. Where the browser
// has no voice for the game's language the text is not said (logged), rather than said in a
// voice of another language. Compiled into the browser build only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tts/TextToSpeech.h"

namespace td {

class BrowserTextToSpeechEngine final : public ITextToSpeechEngine {
public:
    // language: the two-letter code the game speaks now.
    explicit BrowserTextToSpeechEngine(std::function<std::string()> language);
    ~BrowserTextToSpeechEngine() override;

    void ReloadVoices() override;
    const std::vector<TtsVoice>& Voices() const override { return _voices; }
    UtteranceId Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate = 1.0f,
                      float pitch = 1.0f, float volume = 1.0f) override;
    void Update() override;

private:
    std::function<std::string()> _language;
    std::vector<TtsVoice> _voices;
    std::vector<TtsFailure> _refused;  // failed before reaching the browser; reported at the next Update
    std::shared_ptr<AudioClip> _silence;
    UtteranceId _lastId = 0;
    bool _reloading = false;
};

}  // namespace td
