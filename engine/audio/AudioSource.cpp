/*
 * Plays clips through a shared mixer core, with one main voice that Play and PlayPcm replace and a
 * list of one-shot voices that overlap it. Sounds are tracked by the voice id the core returned,
 * and later changes of group or volume are sent to the ids still held. The core reports an ended
 * voice through a callback, which drops the id and, for the main voice, fires Finished.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace td {

// Held by shared_ptr apart from the source, so voice callbacks can watch it weakly and notice that
// the source is gone. The core is held weakly too, so a source does not keep it alive.
struct AudioSource::State {
    std::weak_ptr<detail::MixerCore> core;
    AudioMixerGroup group;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    detail::VoiceId voice = 0;  // 0: nothing playing
    struct OneShot {
        detail::VoiceId id;
        float scale;
    };
    std::vector<OneShot> oneShots;
    Subject<Unit> finished;
};

AudioSource::AudioSource(AudioMixer& mixer, AudioMixerGroup group) : _state(std::make_shared<State>()) {
    _state->core = mixer.Core();
    _state->group = group;
}

AudioSource::~AudioSource() { Stop(); }

AudioMixerGroup AudioSource::Group() const { return _state->group; }

void AudioSource::SetGroup(AudioMixerGroup group) {
    _state->group = group;
    auto core = _state->core.lock();
    if (!core) return;
    if (_state->voice) core->SetVoiceGroup(_state->voice, group);
    for (auto& shot : _state->oneShots) core->SetVoiceGroup(shot.id, group);
}

const std::shared_ptr<const AudioClip>& AudioSource::Clip() const { return _state->clip; }
void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) { _state->clip = std::move(clip); }
bool AudioSource::Loop() const { return _state->loop; }

void AudioSource::SetLoop(bool loop) {
    _state->loop = loop;
    if (auto core = _state->core.lock(); core && _state->voice) core->SetVoiceLoop(_state->voice, loop);
}

float AudioSource::Volume() const { return _state->volume; }

void AudioSource::SetVolume(float volume) {
    _state->volume = std::clamp(volume, 0.0f, 1.0f);
    auto core = _state->core.lock();
    if (!core) return;
    if (_state->voice) core->SetVoiceVolume(_state->voice, _state->volume);
    // Each one-shot keeps its own scale, so a source volume of 0.5 turns a shot scaled 0.8 into
    // 0.4.
    for (auto& shot : _state->oneShots) core->SetVoiceVolume(shot.id, _state->volume * shot.scale);
}

void AudioSource::Play() {
    if (!_state->clip) {
        Log::Warning("Audio source told to play without a clip");
        return;
    }
    Start(_state->clip);
}

void AudioSource::PlayPcm(std::shared_ptr<const AudioClip> pcm) {
    if (!pcm) {
        Log::Warning("Audio source handed no PCM to play");
        return;
    }
    Start(std::move(pcm));
}

void AudioSource::Start(std::shared_ptr<const AudioClip> clip) {
    auto core = _state->core.lock();
    if (!core) return;
    if (_state->voice) core->StopVoice(std::exchange(_state->voice, 0));
    std::weak_ptr<State> weak = _state;
    _state->voice = core->StartVoice(std::move(clip), _state->group, _state->volume, _state->loop,
                                     [weak](detail::VoiceId id) {
                                         auto state = weak.lock();
                                         // Ignores a report for a voice already replaced: if 7
                                         // gave way to 8, a late 7 must not mark the source idle.
                                         if (!state || state->voice != id) return;
                                         // Cleared before observers run, because one may call Play
                                         // and set a new voice, which clearing afterwards would
                                         // lose.
                                         state->voice = 0;
                                         state->finished.OnNext(Unit{});
                                     });
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("Audio source told to play a missing one-shot clip");
        return;
    }
    auto core = _state->core.lock();
    if (!core) return;
    // Only negative scales are cut. A scale above 1 is kept, so volume 0.5 with scale 3 asks for
    // 1.5.
    const float scale = std::max(volumeScale, 0.0f);
    std::weak_ptr<State> weak = _state;
    const auto id = core->StartVoice(std::move(clip), _state->group, _state->volume * scale, false,
                                     [weak](detail::VoiceId done) {
                                         if (auto state = weak.lock())
                                             std::erase_if(state->oneShots, [done](const State::OneShot& shot) {
                                                 return shot.id == done;
                                             });
                                     });
    _state->oneShots.push_back({id, scale});
}

void AudioSource::Stop() {
    auto core = _state->core.lock();
    const auto voice = std::exchange(_state->voice, 0);
    // The ids leave the state first, so the source is idle afterwards even when the core is
    // already gone.
    auto shots = std::move(_state->oneShots);
    _state->oneShots.clear();
    if (!core) return;
    if (voice) core->StopVoice(voice);
    for (auto& shot : shots) core->StopVoice(shot.id);
}

// The id can stay set after the core is gone, so it is not enough by itself.
bool AudioSource::IsPlaying() const { return _state->voice != 0 && !_state->core.expired(); }

Observable<Unit> AudioSource::Finished() const { return _state->finished.AsObservable(); }

}  // namespace td
