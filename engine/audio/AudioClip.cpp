/*
 * Makes clips in two forms that share one class: FromPcm takes the samples themselves, Streamed
 * takes a function that opens a reader for the track. Both check their arguments before calling
 * the private constructor, which checks nothing itself.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Errors.h"

namespace td {

// Divides by channels, so the factories check it first. Six stereo samples give 3 frames; the
// empty vector of a streamed clip gives 0 until Streamed sets the real count.
AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int sampleRate)
    : _name(std::move(name)),
      _samples(std::move(samples)),
      _channels(channels),
      _sampleRate(sampleRate),
      _frameCount(_samples.size() / static_cast<std::size_t>(channels)) {}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<std::int16_t> samples, int channels,
                                              int sampleRate) {
    TD_ASSERT(channels == 1 || channels == 2, "convert the PCM to mono or stereo before making a clip");
    TD_ASSERT(sampleRate > 0, "pass the rate the PCM was made at");
    // Five stereo samples would count as 2 frames and leave one over.
    TD_ASSERT(samples.size() % static_cast<std::size_t>(channels) == 0,
              "interleaved PCM must hold whole frames (one sample per channel)");
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, sampleRate));
}

std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, int channels, int sampleRate, std::size_t frameCount,
                                               StreamOpener open) {
    TD_ASSERT(channels == 1 || channels == 2, "a streamed track is read as mono or stereo");
    TD_ASSERT(sampleRate > 0, "pass the rate the track was made at");
    TD_ASSERT(static_cast<bool>(open), "pass a way to open the track");
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, channels, sampleRate));
    clip->_frameCount = frameCount;
    clip->_open = std::move(open);
    return clip;
}

}  // namespace td
