#pragma once
// The native voice: espeak-ng on one worker thread fed by a queue, so a frame never waits for
// synthesis. Results wait in a second queue until Update hands them over on the frame thread.
// The browser build has no espeak-ng and uses another engine; nothing here is needed elsewhere.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/tts/EspeakSynthesiser.h"
#include "engine/tts/TextToSpeech.h"

namespace td {

class EspeakTextToSpeechEngine final : public ITextToSpeechEngine {
public:
    EspeakTextToSpeechEngine();  // starts the worker, which loads espeak-ng at once
    // Drops what is queued, cuts the utterance being rendered short and joins the worker.
    ~EspeakTextToSpeechEngine() override;

    void ReloadVoices() override;
    const std::vector<TtsVoice>& Voices() const override { return _voices; }
    UtteranceId Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate = 1.0f,
                      float pitch = 1.0f, float volume = 1.0f) override;
    void Update() override;

private:
    struct Job {
        bool listVoices = false;
        UtteranceId id = 0;
        std::string text;
        std::optional<TtsVoice> voice;
        float rate = 1.0f, pitch = 1.0f, volume = 1.0f;
    };
    struct Result {
        bool voicesListed = false;
        std::vector<TtsVoice> voices;
        UtteranceId id = 0;
        std::string text;
        std::vector<std::int16_t> pcm;
        int sampleRate = 0;
        std::string error;
    };

    void Post(Job job);
    void Run();

    EspeakSynthesiser _synthesiser;
    std::mutex _mutex;  // guards _jobs, _results, _stopping; held only to move items in and out
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::vector<Result> _results;
    bool _stopping = false;
    std::atomic<bool> _cancel{false};

    // frame thread only
    std::vector<TtsVoice> _voices;
    UtteranceId _lastId = 0;

    std::thread _worker;  // last, so it starts once everything above exists
};

}  // namespace td
