#pragma once
// The sound card through SDL: the default device at the mixer's format (44100 Hz stereo S16 by
// default; SDL converts if the hardware differs), its callback thread calling AudioMixer::Mix.
// The device is opened through SDL_mixer and fed by its music hook, so the file decoder (which
// needs SDL_mixer open) shares this one device; drivers that allow a single device depend on it.
// Without a device (CI, no sound card) it warns and runs like NullAudioBackend instead.
// In a browser each buffer is a task on the page's only thread, so there the output stops while
// nothing can be heard.
#include <atomic>
#include <cstdint>

#include "engine/audio/AudioBackend.h"

namespace td {

// Whether an output that nobody hears should keep running: on at once when something can be heard,
// off only after a quiet spell, so the pause between two sounds does not stop and restart it.
class QuietOutputGate {
public:
    static constexpr double QuietSeconds = 2.0;
    // One frame; true while the output should run.
    bool Step(double dtSeconds, bool canBeHeard);

private:
    double _quiet = 0.0;
};

class SdlAudioBackend final : public IAudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Start(AudioMixer& mixer) override;
    void Stop() override;
    void Pause(bool paused) override;
    void Update(double dtSeconds) override;

    bool HasDevice() const { return _open; }

private:
    static void Callback(void* user, std::uint8_t* stream, int length);
    void FallBack(AudioMixer& mixer);

    std::shared_ptr<detail::MixerCore> _core;
    bool _open = false;
    std::atomic<bool> _paused{false};  // read by the callback
    NullAudioBackend _fallback;
#ifdef __EMSCRIPTEN__
    QuietOutputGate _quiet;
    bool _outputRunning = true;
#endif
};

}  // namespace td
