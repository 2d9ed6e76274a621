#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/audio/ClipLoader.h"
#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace td {

namespace {
#ifdef __EMSCRIPTEN__
// Every buffer costs the page a fixed ~0.3 ms of its main thread besides the mixing, so fewer,
// larger ones: 46 ms at 44.1 kHz, still short enough for a tap's sound.
constexpr int kDeviceFrames = 2048;

// Suspends the page's audio while nothing can be heard (no buffers asked at all) and resumes only
// what it suspended itself: a page the browser holds silent until a touch is left to that touch.
EM_JS(void, td_js_audio_output, (int run), {
    var sdl = Module["SDL2"];
    var context = sdl && sdl.audioContext;
    if (!context) return;
    if (run) {
        if (Module["tdAudioHeld"] && context.state === "suspended") context.resume();
        Module["tdAudioHeld"] = false;
    } else if (context.state === "running") {
        Module["tdAudioHeld"] = true;
        context.suspend();
    }
});
#else
// 1024 frames, ~23 ms at 44.1 kHz: short enough for taps to feel immediate.
constexpr int kDeviceFrames = 1024;
#endif
}  // namespace

bool QuietOutputGate::Step(double dtSeconds, bool canBeHeard) {
    _quiet = canBeHeard ? 0.0 : _quiet + dtSeconds;
    return _quiet < QuietSeconds;
}

SdlAudioBackend::~SdlAudioBackend() { Stop(); }

void SdlAudioBackend::Callback(void* user, std::uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioBackend*>(user);
    if (self->_paused.load()) {
        std::memset(stream, 0, static_cast<std::size_t>(length));  // voices hold their place
        return;
    }
    const int frameBytes = static_cast<int>(sizeof(std::int16_t)) * self->_core->Format().channels;
    self->_core->Mix(reinterpret_cast<std::int16_t*>(stream), length / frameBytes);
}

void SdlAudioBackend::FallBack(AudioMixer& mixer) {
    _fallback.Start(mixer);
    _fallback.Pause(_paused.load());
}

void SdlAudioBackend::Start(AudioMixer& mixer) {
    Stop();
    _core = mixer.Core();
    std::lock_guard lock(MixerLibraryMutex());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("No audio output ({}); sound runs silently", SDL_GetError());
        FallBack(mixer);
        return;
    }
    // No format changes allowed, so SDL converts for the hardware and our Mix always writes S16 at
    // the mixer's rate.
    if (Mix_OpenAudioDevice(_core->Format().sampleRate, AUDIO_S16SYS, _core->Format().channels, kDeviceFrames,
                            nullptr, 0) != 0) {
        Log::Warning("No audio device could be opened ({}); sound runs silently", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FallBack(mixer);
        return;
    }
    _open = true;
    Mix_HookMusic(&SdlAudioBackend::Callback, this);
}

void SdlAudioBackend::Stop() {
    if (_open) {
        std::lock_guard lock(MixerLibraryMutex());
        Mix_HookMusic(nullptr, nullptr);  // under the device lock: the callback has left when this returns
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _open = false;
    }
    _fallback.Stop();
    _core.reset();
}

void SdlAudioBackend::Pause(bool paused) {
    _paused.store(paused);
    _fallback.Pause(paused);
}

void SdlAudioBackend::Update(double dtSeconds) {
    if (!_open) {
        _fallback.Update(dtSeconds);
        return;
    }
#ifdef __EMSCRIPTEN__
    const bool run = _quiet.Step(dtSeconds, _core->CanBeHeard());
    // Asked again while off: a touch on the page resumes the audio whether or not it sounds.
    if (run != _outputRunning || !run) td_js_audio_output(run ? 1 : 0);
    _outputRunning = run;
#endif
}

}  // namespace td
