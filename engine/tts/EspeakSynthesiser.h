#pragma once
// espeak-ng on the calling thread, for the engine's worker and for offline tools. The library keeps
// one global state: every instance shares it under one lock. It is set up on first use and kept
// until the process ends (in 1.51 a second teardown hangs).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/tts/TextToSpeech.h"

namespace td {

class EspeakSynthesiser {
public:
    // False when the library or its voice data cannot be loaded; every call then fails softly.
    bool IsAvailable() const;
    int SampleRate() const;  // of what Synthesise returns (22050 for espeak-ng); 0 when unavailable

    // Every voice that needs nothing beyond espeak-ng's own data; within a language the one espeak
    // ranks first for the bare language ("en" -> English (Great Britain)) comes first.
    std::vector<TtsVoice> ListVoices() const;

    // Blocks while it renders (a few ms per second of speech); `cancel`, once set, stops it early.
    // Mono 16-bit PCM at SampleRate, silence trimmed at both ends. Text is read as SSML. An empty
    // result comes with `error` set.
    std::vector<std::int16_t> Synthesise(const std::string& text, const std::optional<TtsVoice>& voice, float rate,
                                         float pitch, float volume, std::string& error,
                                         const std::atomic<bool>* cancel = nullptr) const;
};

// Drops the quiet ends of a recording, keeping a few milliseconds around the sound.
void TrimSilence(std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace td
