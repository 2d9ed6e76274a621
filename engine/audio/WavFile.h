#pragma once
// 16-bit PCM WAV files: what a headless run heard (--audio-out), for checks to listen to.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/MixerCore.h"

namespace td {

// The whole file in memory: the 44-byte RIFF header, then the interleaved samples.
std::string EncodeWav(const AudioOutputFormat& format, const std::vector<std::int16_t>& samples);
// Written atomically; false with the reason logged.
bool WriteWav(const std::string& path, const AudioOutputFormat& format, const std::vector<std::int16_t>& samples);

}  // namespace td
