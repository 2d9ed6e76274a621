#pragma once
// The platform's voice: a list of voices, and text turned into PCM for the mixer to play. The work
// may happen elsewhere (a worker thread, the browser), but every notice reaches the frame thread
// from Update, so a listener never runs inside Speak or on another thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Observable.h"

namespace td {

struct TtsVoice {
    std::string name;      // the engine's own name, unique within the engine
    std::string language;  // ISO 639-1 in lower case: "en"
    std::string culture;   // "en-GB"; the language alone when the voice names no region
    bool operator==(const TtsVoice&) const = default;
};

// For logs: "English (Great Britain) [en-GB]".
std::string ToString(const TtsVoice& voice);

// The first voice of `language`, else none. When that voice names no region (espeak's "pt" is
// Portugal's), a voice of `region` goes before it: "pt" in "BR" gets "pt-BR".
std::optional<TtsVoice> PickVoice(const std::vector<TtsVoice>& voices, std::string_view language,
                                  std::string_view region = "");

// Handed out by Speak, counting from 1.
using UtteranceId = std::uint64_t;

struct TtsSynthesised {
    UtteranceId id = 0;
    std::shared_ptr<AudioClip> pcm;  // never empty
};

struct TtsFailure {
    UtteranceId id = 0;
    std::string message;
};

class ITextToSpeechEngine {
public:
    ITextToSpeechEngine() = default;
    ITextToSpeechEngine(const ITextToSpeechEngine&) = delete;
    ITextToSpeechEngine& operator=(const ITextToSpeechEngine&) = delete;
    virtual ~ITextToSpeechEngine() = default;

    // Reads the voice list again; VoicesReady follows from a later Update.
    virtual void ReloadVoices() = 0;
    // As of the last VoicesReady; within a language the engine's preferred voice comes first.
    virtual const std::vector<TtsVoice>& Voices() const = 0;
    // Queues the text (speech markup is read where the engine knows it); no voice: the engine's
    // default. rate, pitch and volume are factors of the engine's normal (1 = normal). Exactly one
    // Synthesised or Failed notice with the returned id follows from a later Update.
    virtual UtteranceId Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate = 1.0f,
                              float pitch = 1.0f, float volume = 1.0f) = 0;
    // Once per frame, on the frame thread: delivers what finished since the last call. Never waits.
    virtual void Update() = 0;

    Observable<Unit> VoicesReady() const { return _voicesReady.AsObservable(); }
    Observable<TtsSynthesised> Synthesised() const { return _synthesised.AsObservable(); }
    Observable<TtsFailure> Failed() const { return _failed.AsObservable(); }

    // The first voice whose language is exactly `language` ("en" never matches "en-US" or "eng"),
    // one of `region` first (PickVoice), else the first of `fallback`, else none.
    std::optional<TtsVoice> FindVoice(std::string_view language, std::string_view fallback = "en",
                                      std::string_view region = "") const;

protected:
    // For implementations, from Update only.
    void NotifyVoicesReady() const { _voicesReady.OnNext(Unit{}); }
    void NotifySynthesised(const TtsSynthesised& done) const { _synthesised.OnNext(done); }
    void NotifyFailed(const TtsFailure& failure) const { _failed.OnNext(failure); }

private:
    Subject<Unit> _voicesReady;
    Subject<TtsSynthesised> _synthesised;
    Subject<TtsFailure> _failed;
};

// Where there is no voice (tests, the browser until it has one): no voices, and every utterance
// fails at the next Update.
class NullTextToSpeechEngine final : public ITextToSpeechEngine {
public:
    void ReloadVoices() override { _reloadPending = true; }
    const std::vector<TtsVoice>& Voices() const override { return _voices; }
    UtteranceId Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate = 1.0f,
                      float pitch = 1.0f, float volume = 1.0f) override;
    void Update() override;

private:
    std::vector<TtsVoice> _voices;
    std::vector<UtteranceId> _pending;
    UtteranceId _lastId = 0;
    bool _reloadPending = false;
};

}  // namespace td
