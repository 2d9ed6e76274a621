#pragma once
// The app's audio loop in small, on virtual time: a mixer behind the null backend, and a bank whose
// clips are constant levels, one per name, so one mixed frame tells which clips are heard.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sfx/SoundBank.h"
#include "audio/sfx/SoundNames.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scheduler.h"

namespace td::testing {

struct FakeClip {
    float level = 0.0f;
    double seconds = 0.2;
    // When set, the first `markedSeconds` are at this level instead: shows where a loop (re)started.
    float markedLevel = 0.0f;
    double markedSeconds = 0.0;
};

inline std::shared_ptr<AudioClip> MakeFakeClip(const std::string& name, const FakeClip& fake, int rate = 44100) {
    const auto frames = static_cast<std::size_t>(fake.seconds * rate);
    const auto marked = static_cast<std::size_t>(fake.markedSeconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>((i < marked ? fake.markedLevel : fake.level) * 32767.0f);
    return AudioClip::FromPcm(name, std::move(samples), 1, rate);
}

// Distinct levels, so sums of two clips stay apart from any single one.
inline std::map<std::string, FakeClip, std::less<>> DefaultFakeClips() {
    return {
        {std::string(SoundNames::MusicMenu), {0.25f, 30.0}},
        {std::string(SoundNames::MusicGame), {0.40f, 30.0, 0.10f, 2.0}},
        {std::string(SoundNames::ZoneShow), {0.011f}},
        {std::string(SoundNames::ZoneResolve), {0.023f}},
        {std::string(SoundNames::ElementShow), {0.037f}},
        {std::string(SoundNames::ElementRelease), {0.052f}},
        {std::string(SoundNames::Win), {0.071f}},
        {std::string(SoundNames::ButtonClick), {0.093f}},
        {std::string(SoundNames::PopitPop), {0.117f}},
        {std::string(SoundNames::CardTurn), {0.131f}},
        {std::string(SoundNames::NumbersLanded), {0.149f}},
        {std::string(SoundNames::MazeFinishReached), {0.163f}},
        {std::string(SoundNames::MazeBubble), {0.179f}},
        {std::string(SoundNames::BasketCatch), {0.191f}},
    };
}

class SfxTestRig {
public:
    SfxTestRig() : SfxTestRig(DefaultFakeClips()) {}
    explicit SfxTestRig(std::map<std::string, FakeClip, std::less<>> clips)
        : clips(std::move(clips)), bank([this](std::string_view name) -> std::shared_ptr<const AudioClip> {
              loads.emplace_back(name);
              auto it = this->clips.find(name);
              return it == this->clips.end() ? nullptr : MakeFakeClip(it->first, it->second);
          }) {
        backend.Start(mixer);
        frames = clock.OnFrame([this](double dt) {
            backend.Update(dt);
            mixer.Update();
        });
    }

    // The left sample of one freshly mixed frame: the sum of what is heard now.
    float Heard() {
        float out[2] = {0.0f, 0.0f};
        mixer.MixFloat(out, 1);
        return out[0];
    }

    float Level(std::string_view name) const { return clips.find(name)->second.level; }

    std::map<std::string, FakeClip, std::less<>> clips;
    std::vector<std::string> loads;
    FrameScheduler clock;
    AudioMixer mixer;
    NullAudioBackend backend;
    SoundBank bank;
    AudioSource sfx{mixer, AudioMixerGroup::Sfx};
    Subscription frames;
};

}  // namespace td::testing
