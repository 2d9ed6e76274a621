#include "engine/audio/WavFile.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace td {

namespace {
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));  // little-endian
}
}  // namespace

std::string EncodeWav(const AudioOutputFormat& format, const std::vector<std::int16_t>& samples) {
    const auto channels = static_cast<std::uint32_t>(format.channels);
    const auto rate = static_cast<std::uint32_t>(format.sampleRate);
    const auto data = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::string out;
    out.reserve(44 + data);
    out += "RIFF";
    Put(out, 36 + data, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);  // the format chunk's size
    Put(out, 1, 2);   // PCM
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * channels * 2, 4);  // bytes a second
    Put(out, channels * 2, 2);         // bytes a frame
    Put(out, 16, 2);                   // bits a sample
    out += "data";
    Put(out, data, 4);
    for (std::int16_t s : samples) Put(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

bool WriteWav(const std::string& path, const AudioOutputFormat& format, const std::vector<std::int16_t>& samples) {
    if (WriteFileAtomically(path, EncodeWav(format, samples))) return true;
    Log::Error("Audio: can't write the mix to '{}'", path);
    return false;
}

}  // namespace td
