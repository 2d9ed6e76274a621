/*
 * Logs each line where a voice would speak it. SpeakObservable does nothing until subscribed;
 * every subscription then logs the text at once and posts its ending to the scheduler.
 */
#include "audio/SpeechService.h"

#include "engine/core/Log.h"

namespace td {

void SilentSpeechService::Speak(const std::string& textToSpeech) { Log::Info("Speech: (silent) '{}'", textToSpeech); }

void SilentSpeechService::Speak(const std::string& textToSpeech, IAudioSource* /*audioSource*/) { Speak(textToSpeech); }

Observable<std::string> SilentSpeechService::SpeakObservable(const std::string& textToSpeech) {
    FrameScheduler* scheduler = &_scheduler;
    return Observable<std::string>([this, scheduler, textToSpeech](const SinkPtr<std::string>& sink) {
        Speak(textToSpeech);
        sink->SetUpstream(scheduler->Post([sink, textToSpeech] {
            // The text goes out before the completion, as nothing may follow Completed.
            sink->Next(textToSpeech);
            sink->Completed();
        }));
    });
}

}  // namespace td
