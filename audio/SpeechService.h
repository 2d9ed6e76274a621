#pragma once
// Everything the game says goes through ISpeechService.
#include <string>

#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

// A scene object's sound output, routed to a mixer group (the speech group for speech).
class AudioSource;
using IAudioSource = AudioSource;

class ISpeechService {
public:
    virtual ~ISpeechService() = default;
    virtual void Speak(const std::string& textToSpeech) = 0;
    virtual void Speak(const std::string& textToSpeech, IAudioSource* audioSource) = 0;
    // Cold: speaks on subscription, then yields the text once the next utterance ends, and completes.
    virtual Observable<std::string> SpeakObservable(const std::string& textToSpeech) = 0;
};

// Stands in where there is no voice: logs what it would say; each utterance "ends" on the next frame.
class SilentSpeechService final : public ISpeechService {
public:
    explicit SilentSpeechService(FrameScheduler& scheduler) : _scheduler(scheduler) {}
    void Speak(const std::string& textToSpeech) override;
    void Speak(const std::string& textToSpeech, IAudioSource* audioSource) override;
    Observable<std::string> SpeakObservable(const std::string& textToSpeech) override;

private:
    FrameScheduler& _scheduler;
};

}  // namespace td
