/*
 * Turns the bytes of a sound file into a clip, choosing the decoder by the leading bytes rather
 * than the file name. WAV goes through SDL's own reader, a long OGG track can become a streamed
 * clip, and the rest is decoded whole by SDL_mixer. Both whole decodes end in ToClip, which brings
 * the samples to 16-bit mono or stereo. Failures are logged and give nullptr. SDL_mixer's state is
 * shared by the process, so that path runs under MixerLibraryMutex.
 */
#include "engine/audio/ClipLoader.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

namespace td {

namespace {

// Fewer than 12 bytes cannot hold both tags. Bytes 4 to 7, between them, are not looked at.
bool LooksLikeWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) return false;
    const bool riff = std::memcmp(bytes.data(), "RIFF", 4) == 0 || std::memcmp(bytes.data(), "RIFX", 4) == 0 ||
                      std::memcmp(bytes.data(), "RF64", 4) == 0;
    return riff && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Any SDL format and channel count to native int16, at most two channels, same rate.
std::shared_ptr<AudioClip> ToClip(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                                  SDL_AudioFormat format, int channels, int rate) {
    // Mono stays mono, stereo stays stereo, and six channels are mixed down to two.
    const int outChannels = std::min(channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                          static_cast<Uint8>(outChannels), rate) < 0) {
        Log::Warning("Sound '{}' has a format that cannot be converted: {}", name, SDL_GetError());
        return nullptr;
    }
    // SDL converts in place and may need more room on the way than the source takes, so the buffer
    // is sized by len_mult.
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
        // The converted length can differ from the source length, and the buffer's tail beyond it
        // is not sound.
        bytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(outChannels);
    // Dividing first drops a trailing partial frame, which FromPcm would refuse: 4099 stereo bytes
    // give 1024 frames, or 2048 samples.
    std::vector<std::int16_t> samples((bytes / frameBytes) * outChannels);
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    return AudioClip::FromPcm(name, std::move(samples), outChannels, rate);
}

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the memory reader itself, also when loading fails.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &format, &data,
                        &length)) {
        Log::Warning("Sound '{}' is not a readable WAV: {}", name, SDL_GetError());
        return nullptr;
    }
    auto clip = ToClip(name, data, length, format.format, format.channels, format.freq);
    // ToClip has copied the samples by now, so SDL's buffer can go whether or not a clip came out.
    SDL_FreeWAV(data);
    return clip;
}

// SDL_mixer decodes only into the format of an open output. We hold one reference to it from the
// first such load on, at the format already open if the backend opened it (a different format would
// make SDL_mixer reopen the device under the backend).
bool EnsureMixerOpen() {
    // Not atomic: the caller must hold MixerLibraryMutex, as DecodeWithMixer does.
    static bool held = false;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns 0 when no output is open, so if ours has been closed since, the code
    // goes on to open it again.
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
        // Gives back the reference taken above, so repeated failed loads do not pile them up.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    held = true;
    return true;
}

// A long OGG track keeps its file's bytes and is decoded a piece at a time as it plays.
constexpr std::size_t kStreamAboveBytes = 1u << 20;

// The read position of one stream. The bytes are shared and constant, so several streams can read
// the same track, each at its own place.
struct OggSource {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t at = 0;
};

std::size_t ReadOgg(void* out, std::size_t size, std::size_t count, void* data) {
    auto& source = *static_cast<OggSource*>(data);
    // Clamped to what is left: a request for 8500 single bytes with 300 remaining copies 300, and
    // the next one returns 0, which vorbisfile takes as the end.
    const std::size_t n = std::min(size * count, source.bytes->size() - source.at);
    std::memcpy(out, source.bytes->data() + source.at, n);
    source.at += n;
    return size == 0 ? 0 : n / size;
}

int SeekOgg(void* data, ogg_int64_t offset, int whence) {
    auto& source = *static_cast<OggSource*>(data);
    const auto size = static_cast<ogg_int64_t>(source.bytes->size());
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(source.at) : size;
    // The end itself is a valid position. A refused seek leaves the old position in place.
    if (base + offset < 0 || base + offset > size) return -1;
    source.at = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellOgg(void* data) { return static_cast<long>(static_cast<OggSource*>(data)->at); }

// Decodes one OGG track from memory for one voice. vorbisfile keeps a pointer to _source, so the
// object must stay at one address; it is made on the heap and cannot be copied.
class OggStream final : public AudioStream {
public:
    // nullptr when the bytes are not an OGG Vorbis track of one or two channels.
    static std::unique_ptr<OggStream> Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
        std::unique_ptr<OggStream> stream(new OggStream(std::move(bytes)));
        // There is no close callback because the shared pointer in _source owns the bytes.
        const ov_callbacks callbacks{ReadOgg, SeekOgg, nullptr, TellOgg};
        if (ov_open_callbacks(&stream->_source, &stream->_file, nullptr, 0, callbacks) != 0) return nullptr;
        // Set only after a successful open, since the destructor may call ov_clear only on a file
        // that opened. The early return below then still cleans up.
        stream->_open = true;
        const vorbis_info* info = ov_info(&stream->_file, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return nullptr;
        stream->_channels = info->channels;
        stream->_rate = static_cast<int>(info->rate);
        return stream;
    }
    ~OggStream() override {
        if (_open) ov_clear(&_file);
    }
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int Channels() const { return _channels; }
    int Rate() const { return _rate; }
    // ov_pcm_total returns a negative code on failure, which becomes 0 frames here.
    std::size_t Frames() { return static_cast<std::size_t>(std::max<ogg_int64_t>(ov_pcm_total(&_file, -1), 0)); }

    // ov_read may return less than was asked for, so it is called until the request is filled or
    // the track ends. An error also ends the loop, and the frames decoded so far are returned.
    int Read(std::int16_t* out, int frames) override {
        int got = 0;
        while (got < frames) {
            int section = 0;
            const long bytes = ov_read(&_file, reinterpret_cast<char*>(out + static_cast<std::ptrdiff_t>(got) * _channels),
                                       (frames - got) * _channels * 2, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
            if (bytes == OV_HOLE) continue;  // a damaged page: skipped, as the whole decode does
            if (bytes <= 0) break;
            // Bytes to frames: 4096 bytes are 1024 stereo frames or 2048 mono ones.
            got += static_cast<int>(bytes / (2 * _channels));
        }
        return got;
    }
    bool Rewind() override { return ov_raw_seek(&_file, 0) == 0; }

private:
    explicit OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : _source{std::move(bytes)} {}

    OggSource _source;
    OggVorbis_File _file{};
    bool _open = false;
    int _channels = 0;
    int _rate = 0;
};

bool LooksLikeOgg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

// nullptr when the track is short (decoded whole instead) or not one the stream reads.
std::shared_ptr<AudioClip> StreamedOgg(std::span<const std::uint8_t> bytes, const std::string& name) {
    // The caller's bytes need not outlive this call, while voices open streams later, so the clip
    // needs its own copy.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    // Opened only to check the track and read its length and format; voices get streams of their
    // own.
    auto probe = OggStream::Open(kept);
    if (!probe) return nullptr;
    const std::size_t frames = probe->Frames();
    // Measures the decoded size, not the file's. At 4 bytes a stereo frame, 262144 frames are
    // exactly the limit and are decoded whole; one more is streamed.
    if (frames * static_cast<std::size_t>(probe->Channels()) * sizeof(std::int16_t) <= kStreamAboveBytes) return nullptr;
    return AudioClip::Streamed(name, probe->Channels(), probe->Rate(), frames,
                               [kept]() -> std::unique_ptr<AudioStream> { return OggStream::Open(kept); });
}

std::shared_ptr<AudioClip> DecodeWithMixer(std::span<const std::uint8_t> bytes, const std::string& name) {
    // Held to the end, so the output format cannot be changed by another holder of the lock
    // between decoding and the query below.
    std::lock_guard lock(MixerLibraryMutex());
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
    // SDL_mixer has already converted the chunk to the output's format, so that describes the
    // samples, not the file. A 22050 Hz file loaded with a 44100 Hz output becomes a 44100 Hz
    // clip.
    Mix_QuerySpec(&rate, &format, &channels);
    auto clip = ToClip(name, chunk->abuf, chunk->alen, format, channels, rate);
    Mix_FreeChunk(chunk);
    return clip;
}

}  // namespace

// Frees the data SDL keeps per thread, such as its error text. Call it on the decoding thread
// itself, after its last load, when SDL did not create that thread.
void EndDecoderThread() { SDL_TLSCleanup(); }

// A local static is built on first use, safely even when two threads arrive together.
std::mutex& MixerLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AudioClip> LoadClipFromFile(const std::string& path, ClipLoad how) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Warning("Sound file '{}' cannot be opened", path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The clip is named after the file without folder or extension: "sounds/hit.ogg" gives "hit".
    return LoadClipFromMemory(bytes, std::filesystem::path(path).stem().string(), how);
}

std::shared_ptr<AudioClip> LoadClipFromMemory(std::span<const std::uint8_t> bytes, std::string name, ClipLoad how) {
    if (bytes.empty()) {
        Log::Warning("Sound '{}' is empty", name);
        return nullptr;
    }
    // Bytes that look like WAV are not tried with another decoder if this fails.
    if (LooksLikeWav(bytes)) return DecodeWav(bytes, name);
    // A null result here is not an error: short tracks, and those the stream cannot read, fall
    // through to the whole decode.
    if (how == ClipLoad::StreamLong && LooksLikeOgg(bytes))
        if (auto streamed = StreamedOgg(bytes, name)) return streamed;
    return DecodeWithMixer(bytes, name);
}

}  // namespace td
