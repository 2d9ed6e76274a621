#pragma once
// Clips for the audio tests: constant levels and ramps, whose mixed output is easy to predict.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace td::testing {

inline std::shared_ptr<AudioClip> ConstantClip(float level, double seconds, int rate = 44100, int channels = 1) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const auto value = static_cast<std::int16_t>(level * 32767.0f);
    return AudioClip::FromPcm("constant", std::vector<std::int16_t>(frames * channels, value), channels, rate);
}

// Mono, frame i holds i * step.
inline std::shared_ptr<AudioClip> RampClip(int frames, int rate, std::int16_t step = 100) {
    std::vector<std::int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>(i * step);
    return AudioClip::FromPcm("ramp", std::move(samples), 1, rate);
}

}  // namespace td::testing
