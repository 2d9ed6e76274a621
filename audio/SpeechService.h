#pragma once
// The speech service for where there is no voice; the interface is core/ISpeechService.h.
#include <string>

#include "core/ISpeechService.h"
#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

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
