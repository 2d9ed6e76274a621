#pragma once
// Silences the whole mixer while the app is in the background. The master level read at the first
// pause is the one every later resume restores; nothing else in the game changes the master level.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Observable.h"

namespace td {

class PauseAudioController {
public:
    // paused: true when the app goes to the background, false when it is back (the platform's
    // notices, e.g. EngineHost::Paused()). A false before any true changes nothing.
    PauseAudioController(AudioMixer& mixer, const Observable<bool>& paused);
    PauseAudioController(const PauseAudioController&) = delete;
    PauseAudioController& operator=(const PauseAudioController&) = delete;

    void OnApplicationPause(bool paused);

    bool HasSavedLevel() const { return _hasSavedLevel; }
    float SavedMasterDecibels() const { return _savedMasterDecibels; }

private:
    AudioMixer& _mixer;
    bool _hasSavedLevel = false;
    float _savedMasterDecibels = 0;
    Subscription _paused;
};

}  // namespace td
