#pragma once
// A scene object's sound output. Many per app; each routes into one mixer group.
// All members belong to the frame thread. A source may outlive its mixer (it then plays nothing).
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Observable.h"

namespace td {

class AudioSource {
public:
    explicit AudioSource(AudioMixer& mixer, AudioMixerGroup group = AudioMixerGroup::Sfx);
    ~AudioSource();  // stops what it plays
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    AudioMixerGroup Group() const;
    void SetGroup(AudioMixerGroup group);  // reroutes what is playing too
    const std::shared_ptr<const AudioClip>& Clip() const;
    void SetClip(std::shared_ptr<const AudioClip> clip);  // takes effect at the next Play
    bool Loop() const;
    void SetLoop(bool loop);  // applies to the clip playing now
    float Volume() const;
    void SetVolume(float volume);  // 0..1, clamped; applies to one-shots too

    // Starts Clip from its beginning (restarting it if it plays).
    void Play();
    // Plays a buffer handed over as is (e.g. synthesised speech) in place of Clip, which stays set.
    void PlayPcm(std::shared_ptr<const AudioClip> pcm);
    // Overlapping fire-and-forget sound; not counted by IsPlaying, never reported by Finished.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Silences the clip and every one-shot at once; Finished does not fire.
    void Stop();
    bool IsPlaying() const;

    // Fires on the frame thread (from AudioMixer::Update) when a non-looping Play/PlayPcm reaches its end.
    Observable<Unit> Finished() const;

private:
    struct State;
    void Start(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<State> _state;
};

}  // namespace td
