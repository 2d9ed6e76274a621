#pragma once
// The mixer's shared state; used by AudioMixer, AudioSource and the backends, not by games.
//
// Threading: every method except Mix/MixFloat belongs to the frame thread. Those two run on the
// audio device's callback thread (or on the frame thread under the null backend). The frame thread
// never touches the voice list: it posts commands into _pending under _mutex, and Mix takes them
// over in one short lock at the start of each buffer. Voices that end are handed back in _retired
// (same lock) and Update, on the frame thread, fires their finished callbacks and frees their clips
// there. Group gains and pause are single atomics read once per buffer. Under emscripten without
// threads the mutex is uncontended and costs nothing.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace td {

enum class AudioMixerGroup { Master = 0, Sfx = 1, Music = 2, Speech = 3 };
inline constexpr int AudioMixerGroupCount = 4;

struct AudioOutputFormat {
    int sampleRate = 44100;
    int channels = 2;  // 1 or 2
};

namespace detail {

using VoiceId = std::uint64_t;

class MixerCore {
public:
    explicit MixerCore(AudioOutputFormat format);
    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    const AudioOutputFormat& Format() const { return _format; }

    // --- frame thread ---
    // onFinished runs from Update when a non-looping voice reaches its end (never after StopVoice).
    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, AudioMixerGroup group, float volume, bool loop,
                       std::function<void(VoiceId)> onFinished);
    void StopVoice(VoiceId id);
    void StopAll();
    void SetVoiceVolume(VoiceId id, float volume);
    void SetVoiceLoop(VoiceId id, bool loop);
    void SetVoiceGroup(VoiceId id, AudioMixerGroup group);
    void SetGroupGain(AudioMixerGroup group, float gain);
    void SetPaused(bool paused);
    bool IsPaused() const;
    void Update();
    std::size_t VoiceCount() const { return _callbacks.size(); }

    // --- audio thread ---
    // Adds nothing to a previous buffer: writes frames * channels samples. The float mix is unclamped.
    void MixFloat(float* out, int frames);
    // What the speakers get: the float mix through a peak limiter, so voices summing past full scale
    // are turned down smoothly instead of clipping into a crackle.
    void Mix(std::int16_t* out, int frames);

private:
    enum class CommandKind { Start, Stop, StopAll, SetVolume, SetLoop, SetGroup };
    struct Command {
        Command(CommandKind k, VoiceId v) : kind(k), id(v) {}
        CommandKind kind;
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        AudioMixerGroup group = AudioMixerGroup::Sfx;
        float volume = 1.0f;
        bool loop = false;
    };
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        AudioMixerGroup group;
        float volume;
        bool loop;
        double position = 0.0;  // in clip frames
        bool done = false;
        bool reachedEnd = false;
    };
    struct Retired {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        bool reachedEnd;
    };

    void Post(Command command);
    void ApplyCommands();
    void MixVoice(Voice& voice, float* out, int frames, float gain) const;
    void RetireDoneVoices();
    void Limit(float* samples, int frames);

    const AudioOutputFormat _format;

    std::mutex _mutex;
    std::vector<Command> _pending;  // guarded by _mutex
    std::vector<Retired> _retired;  // guarded by _mutex

    std::array<std::atomic<float>, AudioMixerGroupCount> _gains;
    std::atomic<bool> _paused{false};

    // audio thread only
    std::vector<Command> _applying;
    std::vector<Voice> _voices;
    std::vector<Retired> _retiring;
    float _limiterGain = 1.0f;
    float _limiterRelease = 0.0f;  // per-frame step back towards unity gain

    // frame thread only
    VoiceId _nextId = 1;
    std::unordered_map<VoiceId, std::function<void(VoiceId)>> _callbacks;
    std::vector<Retired> _delivering;
};

}  // namespace detail
}  // namespace td
