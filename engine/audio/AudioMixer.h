#pragma once
// The game's mixer: four groups (Sfx, Music and Speech feed Master), each with a volume in decibels
// exposed by name so settings and parent switches can drive them ("musicVolume" to -80 is off).
// It owns the playing voices and mixes them into the device format; see MixerCore.h for threading.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/MixerCore.h"

namespace td {

// At or below this level a group is silent.
inline constexpr float SilenceDecibels = -80.0f;

// 10^(dB/20); SilenceDecibels and below give 0.
float DecibelsToGain(float decibels);
// "masterVolume", "sfxVolume", "musicVolume", "speechVolume".
std::string_view VolumeParameterName(AudioMixerGroup group);

class AudioMixer {
public:
    explicit AudioMixer(AudioOutputFormat format = {});
    ~AudioMixer();  // stops every voice
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Exposed parameters by name; an unknown name is refused with a warning.
    bool SetFloat(std::string_view name, float decibels);
    bool GetFloat(std::string_view name, float& decibels) const;
    void SetGroupVolume(AudioMixerGroup group, float decibels);
    float GroupVolume(AudioMixerGroup group) const;  // decibels

    // The app's pause: output goes silent and voices hold their place until unpaused.
    void SetPaused(bool paused);
    bool IsPaused() const;
    void StopAll();

    // Once per frame, on the frame thread: delivers the voices that finished since the last call.
    void Update();

    // Audio thread (or the null backend): fills frames * Format().channels samples.
    void Mix(std::int16_t* out, int frames);
    void MixFloat(float* out, int frames);  // unclamped, 1.0 is full scale

    const AudioOutputFormat& Format() const { return _core->Format(); }
    // Voices started and neither finished (as delivered by Update) nor stopped.
    std::size_t VoiceCount() const { return _core->VoiceCount(); }

    // For sources and backends: they hold the core so neither outlives the other's state.
    const std::shared_ptr<detail::MixerCore>& Core() const { return _core; }

private:
    std::shared_ptr<detail::MixerCore> _core;
    float _decibels[AudioMixerGroupCount] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace td
