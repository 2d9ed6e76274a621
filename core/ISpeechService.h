#pragma once
// Everything the game says goes through ISpeechService; games and popups hold only this interface.
#include <string>

#include "engine/core/Observable.h"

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

}  // namespace td
