/*
 * Names the mixer groups and reads a group's level through its volume parameter. The checks below
 * make the plain cast in ToMixerGroup valid, so a value changed in one enumeration alone stops the
 * build.
 */
#include "audio/settings/AudioMixerType.h"

namespace td {

// The two enumerations share their values, so a group converts without a table.
static_assert(static_cast<int>(AudioMixerType::Master) == static_cast<int>(AudioMixerGroup::Master));
static_assert(static_cast<int>(AudioMixerType::Sfx) == static_cast<int>(AudioMixerGroup::Sfx));
static_assert(static_cast<int>(AudioMixerType::Music) == static_cast<int>(AudioMixerGroup::Music));
static_assert(static_cast<int>(AudioMixerType::Speech) == static_cast<int>(AudioMixerGroup::Speech));

std::string_view ToString(AudioMixerType type) {
    switch (type) {
        case AudioMixerType::Master: return "Master";
        case AudioMixerType::Sfx: return "Sfx";
        case AudioMixerType::Music: return "Music";
        case AudioMixerType::Speech: return "Speech";
    }
    // Reached only by a value cast from outside the four.
    return "Unknown";
}

AudioMixerGroup ToMixerGroup(AudioMixerType type) { return static_cast<AudioMixerGroup>(type); }

// Gives 0 dB if GetFloat leaves its argument untouched.
float AudioMixerGroupHandle::Level() const {
    float decibels = 0;
    _mixer->GetFloat(VolumeParameter(), decibels);
    return decibels;
}

}  // namespace td
