#include "engine/audio/MixerCore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace td::detail {

namespace {
constexpr int ChunkFrames = 512;
constexpr float SampleScale = 1.0f / 32768.0f;
// Peaks are held just under full scale; the gain comes back over about a fifth of a second, slow
// enough not to pump on speech over music.
constexpr float LimiterCeiling = 0.94f;
constexpr double LimiterReleaseSeconds = 0.2;
}  // namespace

StreamWindow::StreamWindow(std::unique_ptr<AudioStream> stream, int channels)
    : _stream(std::move(stream)), _channels(static_cast<std::size_t>(channels)), _buffer(kFrames * _channels) {}

std::unique_ptr<StreamWindow> StreamWindow::Open(const AudioClip& clip) {
    auto stream = clip.OpenStream();
    if (!stream) return nullptr;
    std::unique_ptr<StreamWindow> window(new StreamWindow(std::move(stream), clip.Channels()));
    if (!window->Fill()) return nullptr;
    std::copy_n(window->_buffer.begin(), window->_channels, window->_first.begin());
    return window;
}

bool StreamWindow::Fill() {
    const int read = _stream->Read(_buffer.data() + _count * _channels, static_cast<int>(kFrames - _count));
    if (read <= 0) return false;
    _count += static_cast<std::size_t>(read);
    return true;
}

bool StreamWindow::Pair(std::size_t i, std::size_t j, const std::int16_t*& a, const std::int16_t*& b) {
    if (i < _start) {  // looped back
        if (!_stream->Rewind()) return false;
        _start = _count = 0;
    }
    const bool wraps = j < i;
    const std::size_t last = wraps ? i : j;
    while (last >= _start + _count) {
        // Frame i and what follows it move to the front; the stream reads on behind them.
        const std::size_t from = std::min(i - _start, _count);
        std::copy(_buffer.begin() + static_cast<std::ptrdiff_t>(from * _channels),
                  _buffer.begin() + static_cast<std::ptrdiff_t>(_count * _channels), _buffer.begin());
        _start += from;
        _count -= from;
        if (!Fill()) return false;
    }
    a = _buffer.data() + (i - _start) * _channels;
    b = wraps ? _first.data() : _buffer.data() + (j - _start) * _channels;
    return true;
}

MixerCore::MixerCore(AudioOutputFormat format) : _format(format) {
    TD_ASSERT(format.channels == 1 || format.channels == 2, "the mixer outputs mono or stereo");
    TD_ASSERT(format.sampleRate > 0, "give the output a sample rate, e.g. 44100");
    for (auto& gain : _gains) gain.store(1.0f);
    _limiterRelease = static_cast<float>(1.0 / (LimiterReleaseSeconds * format.sampleRate));
    // Room up front so the audio thread rarely allocates.
    _pending.reserve(64);
    _applying.reserve(64);
    _voices.reserve(64);
    _retired.reserve(64);
    _retiring.reserve(64);
}

void MixerCore::Post(Command command) {
    std::lock_guard lock(_mutex);
    _pending.push_back(std::move(command));
}

VoiceId MixerCore::StartVoice(std::shared_ptr<const AudioClip> clip, AudioMixerGroup group, float volume, bool loop,
                              std::function<void(VoiceId)> onFinished) {
    TD_ASSERT(clip != nullptr, "check the clip loaded before playing it");
    const VoiceId id = _nextId++;
    _started.emplace(id, Started{std::move(onFinished), group, volume, loop});
    Command command{CommandKind::Start, id};
    // The decoder opens and reads its first piece here, not on the audio thread. A track that
    // cannot be read plays as silence that ends at once.
    if (clip->IsStreamed()) command.stream = StreamWindow::Open(*clip);
    command.clip = std::move(clip);
    command.group = group;
    command.volume = volume;
    command.loop = loop;
    Post(std::move(command));
    return id;
}

void MixerCore::StopVoice(VoiceId id) {
    if (_started.erase(id) == 0) return;  // already finished or stopped
    Post(Command{CommandKind::Stop, id});
}

void MixerCore::StopAll() {
    _started.clear();
    Post(Command{CommandKind::StopAll, 0});
}

void MixerCore::SetVoiceVolume(VoiceId id, float volume) {
    auto found = _started.find(id);
    if (found == _started.end()) return;
    found->second.volume = volume;
    Command command{CommandKind::SetVolume, id};
    command.volume = volume;
    Post(std::move(command));
}

void MixerCore::SetVoiceLoop(VoiceId id, bool loop) {
    auto found = _started.find(id);
    if (found == _started.end()) return;
    found->second.loop = loop;
    Command command{CommandKind::SetLoop, id};
    command.loop = loop;
    Post(std::move(command));
}

void MixerCore::SetVoiceGroup(VoiceId id, AudioMixerGroup group) {
    auto found = _started.find(id);
    if (found == _started.end()) return;
    found->second.group = group;
    Command command{CommandKind::SetGroup, id};
    command.group = group;
    Post(std::move(command));
}

void MixerCore::SetGroupGain(AudioMixerGroup group, float gain) {
    _gains[static_cast<int>(group)].store(gain);
}

void MixerCore::SetPaused(bool paused) { _paused.store(paused); }
bool MixerCore::IsPaused() const { return _paused.load(); }

void MixerCore::Update() {
    {
        std::lock_guard lock(_mutex);
        std::swap(_delivering, _retired);
    }
    for (auto& retired : _delivering) {
        if (!retired.reachedEnd) continue;
        auto found = _started.find(retired.id);
        if (found == _started.end()) continue;  // stopped after it ended, before we heard
        auto callback = std::move(found->second.onFinished);
        _started.erase(found);
        if (callback) callback(retired.id);
    }
    _delivering.clear();  // the clips and decoders die here, on the frame thread
}

bool MixerCore::CanBeHeard() const {
    if (_paused.load()) return false;  // paused voices hold their place
    const float master = _gains[static_cast<int>(AudioMixerGroup::Master)].load();
    return std::any_of(_started.begin(), _started.end(), [&](const auto& entry) {
        const Started& voice = entry.second;
        // A one-off must play on even unheard: its end is what the game waits for.
        if (!voice.loop) return true;
        float gain = voice.volume * master;
        if (voice.group != AudioMixerGroup::Master) gain *= _gains[static_cast<int>(voice.group)].load();
        return gain > 0.0f;
    });
}

void MixerCore::ApplyCommands() {
    {
        std::lock_guard lock(_mutex);
        std::swap(_applying, _pending);
    }
    auto find = [this](VoiceId id) -> Voice* {
        for (auto& voice : _voices)
            if (voice.id == id && !voice.done) return &voice;
        return nullptr;
    };
    for (auto& command : _applying) {
        switch (command.kind) {
            case CommandKind::Start:
                _voices.push_back({command.id, std::move(command.clip), std::move(command.stream), command.group,
                                   command.volume, command.loop});
                break;
            case CommandKind::Stop:
                if (auto* voice = find(command.id)) voice->done = true;
                break;
            case CommandKind::StopAll:
                for (auto& voice : _voices) voice.done = true;
                break;
            case CommandKind::SetVolume:
                if (auto* voice = find(command.id)) voice->volume = command.volume;
                break;
            case CommandKind::SetLoop:
                if (auto* voice = find(command.id)) voice->loop = command.loop;
                break;
            case CommandKind::SetGroup:
                if (auto* voice = find(command.id)) voice->group = command.group;
                break;
        }
    }
    _applying.clear();
}

void MixerCore::MixVoice(Voice& voice, float* out, int frames, float gain) const {
    if (voice.clip->IsStreamed()) {
        if (!voice.stream) {
            voice.done = voice.reachedEnd = true;
            return;
        }
        MixFrames(voice, out, frames, gain, [&](std::size_t i, std::size_t j, const std::int16_t*& a,
                                                 const std::int16_t*& b) { return voice.stream->Pair(i, j, a, b); });
        return;
    }
    const std::int16_t* samples = voice.clip->Samples().data();
    const std::size_t channels = static_cast<std::size_t>(voice.clip->Channels());
    MixFrames(voice, out, frames, gain, [&](std::size_t i, std::size_t j, const std::int16_t*& a, const std::int16_t*& b) {
        a = samples + i * channels;
        b = samples + j * channels;
        return true;
    });
}

template <class Pair>
void MixerCore::MixFrames(Voice& voice, float* out, int frames, float gain, Pair&& pair) const {
    const std::size_t count = voice.clip->FrameCount();
    const int clipChannels = voice.clip->Channels();
    const double step = static_cast<double>(voice.clip->SampleRate()) / _format.sampleRate;
    if (count == 0) {
        voice.done = voice.reachedEnd = true;
        return;
    }
    for (int f = 0; f < frames; ++f) {
        const auto i = static_cast<std::size_t>(voice.position);
        const auto t = static_cast<float>(voice.position - static_cast<double>(i));
        // Past the last frame a loop blends into its start; a one-off holds its last frame.
        std::size_t j = i + 1;
        if (j >= count) j = voice.loop ? 0 : count - 1;
        const std::int16_t* a = nullptr;
        const std::int16_t* b = nullptr;
        if (!pair(i, j, a, b)) {
            voice.done = voice.reachedEnd = true;
            return;
        }
        const float left = (a[0] + (b[0] - a[0]) * t) * SampleScale;
        const float right = clipChannels == 2 ? (a[1] + (b[1] - a[1]) * t) * SampleScale : left;
        if (_format.channels == 2) {
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
        } else {
            out[f] += 0.5f * (left + right) * gain;
        }
        voice.position += step;
        if (voice.position >= static_cast<double>(count)) {
            if (voice.loop) {
                voice.position = std::fmod(voice.position, static_cast<double>(count));
            } else {
                voice.done = voice.reachedEnd = true;
                return;
            }
        }
    }
}

void MixerCore::RetireDoneVoices() {
    for (auto& voice : _voices)
        if (voice.done) _retiring.push_back({voice.id, std::move(voice.clip), std::move(voice.stream), voice.reachedEnd});
    if (_retiring.empty()) return;
    std::erase_if(_voices, [](const Voice& voice) { return voice.done; });
    std::lock_guard lock(_mutex);
    for (auto& retired : _retiring) _retired.push_back(std::move(retired));
    _retiring.clear();
}

void MixerCore::MixFloat(float* out, int frames) {
    ApplyCommands();
    std::fill(out, out + static_cast<std::size_t>(frames) * _format.channels, 0.0f);
    // Paused voices hold their place, so the game resumes where it stopped.
    if (!_paused.load()) {
        const float master = _gains[static_cast<int>(AudioMixerGroup::Master)].load();
        for (auto& voice : _voices) {
            if (voice.done) continue;
            float gain = voice.volume * master;
            if (voice.group != AudioMixerGroup::Master) gain *= _gains[static_cast<int>(voice.group)].load();
            MixVoice(voice, out, frames, gain);
        }
    }
    RetireDoneVoices();
}

void MixerCore::Limit(float* samples, int frames) {
    const int channels = _format.channels;
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        _limiterGain = std::min(1.0f, _limiterGain + _limiterRelease);
        // The attack is instant, so no sample ever passes the ceiling.
        if (peak * _limiterGain > LimiterCeiling) _limiterGain = LimiterCeiling / peak;
        for (int c = 0; c < channels; ++c) frame[c] *= _limiterGain;
    }
}

void MixerCore::Mix(std::int16_t* out, int frames) {
    float chunk[ChunkFrames * 2];
    while (frames > 0) {
        const int n = std::min(frames, ChunkFrames);
        MixFloat(chunk, n);
        Limit(chunk, n);
        const int samples = n * _format.channels;
        for (int s = 0; s < samples; ++s) {
            const float scaled = std::round(chunk[s] * 32768.0f);
            out[s] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
        }
        out += samples;
        frames -= n;
    }
}

}  // namespace td::detail
