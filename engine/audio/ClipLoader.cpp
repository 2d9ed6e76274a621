#include "engine/audio/ClipLoader.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

namespace td {

namespace {

bool LooksLikeWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) return false;
    const bool riff = std::memcmp(bytes.data(), "RIFF", 4) == 0 || std::memcmp(bytes.data(), "RIFX", 4) == 0 ||
                      std::memcmp(bytes.data(), "RF64", 4) == 0;
    return riff && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Any SDL format and channel count to native int16, at most two channels, same rate.
std::shared_ptr<AudioClip> ToClip(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                                  SDL_AudioFormat format, int channels, int rate) {
    const int outChannels = std::min(channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                          static_cast<Uint8>(outChannels), rate) < 0) {
        Log::Warning("Sound '{}' has a format that cannot be converted: {}", name, SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length) * std::max(cvt.len_mult, 1));
    std::memcpy(buffer.data(), data, length);
    std::size_t bytes = length;
    if (cvt.needed) {
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Warning("Sound '{}' could not be converted: {}", name, SDL_GetError());
            return nullptr;
        }
        bytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(outChannels);
    std::vector<std::int16_t> samples((bytes / frameBytes) * outChannels);
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    return AudioClip::FromPcm(name, std::move(samples), outChannels, rate);
}

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &format, &data,
                        &length)) {
        Log::Warning("Sound '{}' is not a readable WAV: {}", name, SDL_GetError());
        return nullptr;
    }
    auto clip = ToClip(name, data, length, format.format, format.channels, format.freq);
    SDL_FreeWAV(data);
    return clip;
}

// SDL_mixer decodes only into the format of an open output. We hold one reference to it from the
// first such load on, at the format already open if the backend opened it (a different format would
// make SDL_mixer reopen the device under the backend).
bool EnsureMixerOpen() {
    static bool held = false;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (held && Mix_QuerySpec(&rate, &format, &channels) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Sound decoding unavailable, no SDL audio: {}", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        rate = 44100;
        format = AUDIO_S16SYS;
        channels = 2;
    }
    if (Mix_OpenAudioDevice(rate, format, channels, 1024, nullptr, 0) != 0) {
        Log::Warning("Sound decoding unavailable, SDL_mixer did not open: {}", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    held = true;
    return true;
}

std::shared_ptr<AudioClip> DecodeWithMixer(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (!EnsureMixerOpen()) {
        Log::Warning("Sound '{}' not loaded: no decoder", name);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        Log::Warning("Sound '{}' could not be decoded: {}", name, Mix_GetError());
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    auto clip = ToClip(name, chunk->abuf, chunk->alen, format, channels, rate);
    Mix_FreeChunk(chunk);
    return clip;
}

}  // namespace

void EndDecoderThread() { SDL_TLSCleanup(); }

std::shared_ptr<AudioClip> LoadClipFromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Warning("Sound file '{}' cannot be opened", path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LoadClipFromMemory(bytes, std::filesystem::path(path).stem().string());
}

std::shared_ptr<AudioClip> LoadClipFromMemory(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.empty()) {
        Log::Warning("Sound '{}' is empty", name);
        return nullptr;
    }
    if (LooksLikeWav(bytes)) return DecodeWav(bytes, name);
    return DecodeWithMixer(bytes, name);
}

}  // namespace td
