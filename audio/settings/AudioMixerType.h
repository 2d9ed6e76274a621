#pragma once
// The mixer groups as the composition names them, and a handle on one group of a mixer.
#include <string_view>

#include "engine/audio/AudioMixer.h"

namespace td {

enum class AudioMixerType { Master = 0, Sfx = 1, Music = 2, Speech = 3 };

std::string_view ToString(AudioMixerType type);
AudioMixerGroup ToMixerGroup(AudioMixerType type);

// One group of a mixer: its level is the mixer's exposed parameter for the group ("musicVolume", ...).
class AudioMixerGroupHandle {
public:
    AudioMixerGroupHandle(AudioMixer& mixer, AudioMixerType type) : _mixer(&mixer), _type(type) {}

    AudioMixerType Type() const { return _type; }
    AudioMixer& Mixer() const { return *_mixer; }
    std::string_view VolumeParameter() const { return VolumeParameterName(ToMixerGroup(_type)); }
    void SetLevel(float decibels) const { _mixer->SetFloat(VolumeParameter(), decibels); }
    float Level() const;

private:
    AudioMixer* _mixer;
    AudioMixerType _type;
};

}  // namespace td
