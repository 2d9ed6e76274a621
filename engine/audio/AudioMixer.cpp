/*
 * Maps group names and decibel levels onto linear gains and leaves voices and mixing to the core.
 * Setting a volume by name ends in SetGroupVolume, which stores the decibels for reading back and
 * sends the core the gain. The core is shared with backends, so it can live on after the mixer.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Log.h"

namespace td {

namespace {
// SetFloat and GetFloat search this list, so a group missing from it could not be reached by name.
constexpr AudioMixerGroup AllGroups[] = {AudioMixerGroup::Master, AudioMixerGroup::Sfx, AudioMixerGroup::Music,
                                         AudioMixerGroup::Speech};
}  // namespace

float DecibelsToGain(float decibels) {
    if (!(decibels > SilenceDecibels)) return 0.0f;  // NaN is silence too
    // -20 dB gives 0.1, 0 dB gives 1, and levels above 0 amplify: 20 dB gives 10.
    return std::pow(10.0f, decibels / 20.0f);
}

std::string_view VolumeParameterName(AudioMixerGroup group) {
    switch (group) {
        case AudioMixerGroup::Master: return "masterVolume";
        case AudioMixerGroup::Sfx: return "sfxVolume";
        case AudioMixerGroup::Music: return "musicVolume";
        case AudioMixerGroup::Speech: return "speechVolume";
    }
    return "";
}

AudioMixer::AudioMixer(AudioOutputFormat format) : _core(std::make_shared<detail::MixerCore>(format)) {}

// A running backend may still hold the core, so dropping the pointer alone would not end its
// voices.
AudioMixer::~AudioMixer() { _core->StopAll(); }

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    for (auto group : AllGroups) {
        if (VolumeParameterName(group) != name) continue;
        SetGroupVolume(group, decibels);
        return true;
    }
    Log::Warning("Audio mixer has no parameter '{}'", name);
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    for (auto group : AllGroups) {
        if (VolumeParameterName(group) != name) continue;
        decibels = GroupVolume(group);
        return true;
    }
    Log::Warning("Audio mixer has no parameter '{}'", name);
    return false;
}

void AudioMixer::SetGroupVolume(AudioMixerGroup group, float decibels) {
    if (std::isnan(decibels)) {
        Log::Warning("Audio mixer: {} set to NaN, muting it", VolumeParameterName(group));
        decibels = SilenceDecibels;
    }
    // Stored unclamped: -100 reads back as -100, although its gain is 0 just as at -80.
    _decibels[static_cast<int>(group)] = decibels;
    _core->SetGroupGain(group, DecibelsToGain(decibels));
}

float AudioMixer::GroupVolume(AudioMixerGroup group) const { return _decibels[static_cast<int>(group)]; }

void AudioMixer::SetPaused(bool paused) { _core->SetPaused(paused); }
bool AudioMixer::IsPaused() const { return _core->IsPaused(); }
void AudioMixer::StopAll() { _core->StopAll(); }
void AudioMixer::Update() { _core->Update(); }
void AudioMixer::Mix(std::int16_t* out, int frames) { _core->Mix(out, frames); }
void AudioMixer::MixFloat(float* out, int frames) { _core->MixFloat(out, frames); }

}  // namespace td
