#pragma once
// Where the mixer's output goes. A backend pulls buffers from the mixer it was started with and
// keeps that mixer's core alive while it runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace td {

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual void Start(AudioMixer& mixer) = 0;
    virtual void Stop() = 0;
    // Halts the output clock (e.g. the app went to the background); voices hold their place.
    virtual void Pause(bool paused) = 0;
    // Once per frame on the frame thread, before AudioMixer::Update. Only clockless backends need it.
    virtual void Update(double dtSeconds) { (void)dtSeconds; }
};

// No device: each Update mixes dt worth of frames into a scratch buffer and drops them, so clips
// end at the right virtual time. For tests, --headless and machines without a sound card.
class NullAudioBackend final : public IAudioBackend {
public:
    NullAudioBackend() = default;
    // Keeps everything it mixes and writes it as a WAV file at Stop: the final mix, master included.
    explicit NullAudioBackend(std::string recordTo) : _recordTo(std::move(recordTo)) {}

    void Start(AudioMixer& mixer) override;
    void Stop() override;
    void Pause(bool paused) override { _paused = paused; }
    void Update(double dtSeconds) override;

    bool IsRunning() const { return _core != nullptr; }
    std::int64_t FramesMixed() const { return _framesMixed; }

private:
    std::shared_ptr<detail::MixerCore> _core;
    std::vector<std::int16_t> _discard;
    std::string _recordTo;
    std::vector<std::int16_t> _recorded;
    double _seconds = 0.0;
    std::int64_t _framesMixed = 0;
    bool _paused = false;
};

}  // namespace td
