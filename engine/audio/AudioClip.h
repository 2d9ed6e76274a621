#pragma once
// A sound held in memory: interleaved signed 16-bit PCM, mono or stereo, at the rate it was made.
// The mixer resamples on the fly, so clips keep their own rate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace td {

class AudioClip {
public:
    // channels is 1 or 2, sampleRate > 0, samples.size() a multiple of channels.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<std::int16_t> samples, int channels,
                                              int sampleRate);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t FrameCount() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    double Duration() const { return static_cast<double>(FrameCount()) / _sampleRate; }
    std::span<const std::int16_t> Samples() const { return _samples; }

private:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int sampleRate);

    std::string _name;
    std::vector<std::int16_t> _samples;
    int _channels;
    int _sampleRate;
};

}  // namespace td
