#include "audio/settings/PauseAudioController.h"

#include "engine/core/Log.h"

namespace td {

namespace {
constexpr const char* MasterVolume = "masterVolume";
}  // namespace

PauseAudioController::PauseAudioController(AudioMixer& mixer, const Observable<bool>& paused) : _mixer(mixer) {
    _paused = paused.Subscribe([this](bool value) { OnApplicationPause(value); });
}

void PauseAudioController::OnApplicationPause(bool paused) {
    if (paused) {
        if (!_hasSavedLevel) {
            _mixer.GetFloat(MasterVolume, _savedMasterDecibels);
            _hasSavedLevel = true;
        }
        _mixer.SetFloat(MasterVolume, SilenceDecibels);
        // Voices hold their place too, so a tune goes on where it was, not where the clock got to.
        _mixer.SetPaused(true);
        Log::Info("Saved current master audio volume = '{}'", _savedMasterDecibels);
        return;
    }
    if (!_hasSavedLevel) return;
    _mixer.SetPaused(false);
    _mixer.SetFloat(MasterVolume, _savedMasterDecibels);
    Log::Info("Master audio volume restored = '{}'", _savedMasterDecibels);
}

}  // namespace td
