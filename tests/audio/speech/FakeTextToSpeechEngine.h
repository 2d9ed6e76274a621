#pragma once
// An engine the test drives: it records what it is asked and reports what the test says, at the
// next Update, as a real engine would.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tts/TextToSpeech.h"

namespace td::testing {

class FakeTextToSpeechEngine final : public ITextToSpeechEngine {
public:
    struct Request {
        UtteranceId id;
        std::string text;
        std::optional<TtsVoice> voice;
        float rate, pitch, volume;
    };

    // What the next reload reports.
    std::vector<TtsVoice> installed;
    std::vector<Request> requests;
    int reloads = 0;

    void ReloadVoices() override {
        ++reloads;
        _reloadPending = true;
    }
    const std::vector<TtsVoice>& Voices() const override { return _reported; }
    UtteranceId Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate, float pitch,
                      float volume) override {
        requests.push_back({++_lastId, text, voice, rate, pitch, volume});
        return _lastId;
    }
    void Update() override {
        if (std::exchange(_reloadPending, false)) {
            _reported = installed;
            NotifyVoicesReady();
        }
        auto due = std::move(_due);
        _due.clear();
        for (auto& notice : due) {
            if (notice.pcm) NotifySynthesised({notice.id, notice.pcm});
            else NotifyFailed({notice.id, "fake failure"});
        }
    }

    // Reported at the next Update.
    void Finish(UtteranceId id, std::shared_ptr<AudioClip> pcm) { _due.push_back({id, std::move(pcm)}); }
    void Fail(UtteranceId id) { _due.push_back({id, nullptr}); }
    UtteranceId LastId() const { return _lastId; }

private:
    struct Notice {
        UtteranceId id;
        std::shared_ptr<AudioClip> pcm;
    };
    std::vector<TtsVoice> _reported;
    std::vector<Notice> _due;
    UtteranceId _lastId = 0;
    bool _reloadPending = false;
};

}  // namespace td::testing
