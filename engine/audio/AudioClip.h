#pragma once
// A sound held in memory: interleaved signed 16-bit PCM, mono or stereo, at the rate it was made.
// The mixer resamples on the fly, so clips keep their own rate. A long track (music) is streamed
// instead: each voice decodes it a piece at a time, so it is never held decoded whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace td {

// One reader of a streamed clip, used by one voice on the audio thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Up to `frames` interleaved frames from where it stands; fewer only at the end of the track.
    virtual int Read(std::int16_t* out, int frames) = 0;
    // Back to the first frame; false when it cannot (the voice then ends).
    virtual bool Rewind() = 0;
};

class AudioClip {
public:
    // channels is 1 or 2, sampleRate > 0, samples.size() a multiple of channels.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<std::int16_t> samples, int channels,
                                              int sampleRate);
    // frameCount frames, read through a fresh stream from open() for each voice (on the frame thread).
    using StreamOpener = std::function<std::unique_ptr<AudioStream>()>;
    static std::shared_ptr<AudioClip> Streamed(std::string name, int channels, int sampleRate, std::size_t frameCount,
                                               StreamOpener open);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t FrameCount() const { return _frameCount; }
    double Duration() const { return static_cast<double>(FrameCount()) / _sampleRate; }
    // Empty for a streamed clip.
    std::span<const std::int16_t> Samples() const { return _samples; }
    bool IsStreamed() const { return static_cast<bool>(_open); }
    // nullptr for a clip in memory, or when the track cannot be opened.
    std::unique_ptr<AudioStream> OpenStream() const { return _open ? _open() : nullptr; }

private:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int sampleRate);

    std::string _name;
    std::vector<std::int16_t> _samples;
    int _channels;
    int _sampleRate;
    std::size_t _frameCount;
    StreamOpener _open;
};

}  // namespace td
