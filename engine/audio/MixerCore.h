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

// A streamed voice's decoded frames: a short window moving along the track as it plays. Made and
// primed on the frame thread, read on the audio thread, freed on the frame thread.
class StreamWindow {
public:
    static constexpr std::size_t kFrames = 2048;
    // nullptr when the track gives no first frame.
    static std::unique_ptr<StreamWindow> Open(const AudioClip& clip);
    // Frames i and j (j is i + 1, i itself at a one-off's end, or 0 past a loop's end), decoding
    // ahead or from the start as needed; false when the track gives out before them.
    bool Pair(std::size_t i, std::size_t j, const std::int16_t*& a, const std::int16_t*& b);

private:
    StreamWindow(std::unique_ptr<AudioStream> stream, int channels);
    bool Fill();

    std::unique_ptr<AudioStream> _stream;
    std::size_t _channels;
    std::vector<std::int16_t> _buffer;
    std::array<std::int16_t, 2> _first{};  // frame 0, for the blend past a loop's end
    std::size_t _start = 0;                // the track's frame at _buffer[0]
    std::size_t _count = 0;                // frames held
};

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
    std::size_t VoiceCount() const { return _started.size(); }
    // Whether a buffer mixed now could be heard or bring a voice nearer its end: not while paused,
    // with no voices, or with only loops turned all the way down. Output nobody hears may stop.
    bool CanBeHeard() const;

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
        std::unique_ptr<StreamWindow> stream;
        AudioMixerGroup group = AudioMixerGroup::Sfx;
        float volume = 1.0f;
        bool loop = false;
    };
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        std::unique_ptr<StreamWindow> stream;  // for a streamed clip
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
        std::unique_ptr<StreamWindow> stream;
        bool reachedEnd;
    };

    void Post(Command command);
    void ApplyCommands();
    void MixVoice(Voice& voice, float* out, int frames, float gain) const;
    // pair(i, j, a, b) points a and b at frames i and j; false ends the voice.
    template <class Pair>
    void MixFrames(Voice& voice, float* out, int frames, float gain, Pair&& pair) const;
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
    // What was asked of each voice, as the audio thread will have it.
    struct Started {
        std::function<void(VoiceId)> onFinished;
        AudioMixerGroup group;
        float volume;
        bool loop;
    };
    std::unordered_map<VoiceId, Started> _started;
    std::vector<Retired> _delivering;
};

}  // namespace detail
}  // namespace td
