// How long a child waits from Speak to the voice starting on the speech output, through the game's
// speech service: a clip rendered ahead of time (decoded on first use, on the frame thread, then
// kept) and a text spoken live by espeak-ng on its worker. Frames are stepped on the scheduler
// while the worker renders, as the game would; the wall time is the latency.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "audio/speech/TtsSpeechService.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/tts/EspeakTextToSpeechEngine.h"

namespace td {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Voice {
    explicit Voice(bool withClips, std::shared_ptr<ITextToSpeechEngine> engine) {
        Log::SetStderrLevel(LogLevel::Error);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);  // the clip decoder opens a (silent) device
        localization.AddLanguage("en", "English", "");
        if (withClips) clips = std::make_unique<ClipBank>(TD_SPEECH_DIR);
        service = std::make_unique<TtsSpeechService>(scheduler, std::move(engine), localization, mixer, clips.get());
        // The service starts on its first frame and takes a voice once the engine lists them.
        for (int i = 0; i < 600 && !service->CurrentVoice(); ++i) {
            scheduler.Tick(kFrame);
            std::this_thread::yield();
        }
    }
    // Speaks and steps frames until the output plays; the frames it took.
    int SayAndWait(const std::string& text) {
        service->Speak(text);
        int frames = 0;
        while (!service->Output().IsPlaying()) {
            scheduler.Tick(kFrame);
            ++frames;
            std::this_thread::yield();
        }
        return frames;
    }
    void Hush() {
        // Finished plays out in virtual time: the null mixer keeps no device clock.
        while (service->Output().IsPlaying()) {
            backend.Update(0.25);
            mixer.Update();
            scheduler.Tick(kFrame);
        }
    }

    FrameScheduler scheduler;
    AudioMixer mixer;
    NullAudioBackend backend;
    Localization localization;
    std::unique_ptr<ClipBank> clips;
    std::unique_ptr<TtsSpeechService> service;
};

// The first time a clip is asked for: its file is decoded inside Speak, on the frame thread.
void BM_SpeechClipFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto voice = std::make_unique<Voice>(true, std::make_shared<NullTextToSpeechEngine>());
        voice->backend.Start(voice->mixer);
        state.ResumeTiming();
        benchmark::DoNotOptimize(voice->SayAndWait("Well done!"));
        state.PauseTiming();
        voice->Hush();
        voice.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpeechClipFirst)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SpeechClipKept(benchmark::State& state) {
    Voice voice(true, std::make_shared<NullTextToSpeechEngine>());
    voice.backend.Start(voice.mixer);
    voice.SayAndWait("Well done!");
    voice.Hush();
    for (auto _ : state) {
        benchmark::DoNotOptimize(voice.SayAndWait("Well done!"));
        state.PauseTiming();
        voice.Hush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpeechClipKept)->Unit(benchmark::kMillisecond);

// A sentence no clip holds: espeak-ng renders it on its worker while frames go on.
void BM_SpeechLive(benchmark::State& state) {
    Voice voice(false, std::make_shared<EspeakTextToSpeechEngine>());
    voice.backend.Start(voice.mixer);
    int frames = 0;
    for (auto _ : state) {
        frames = voice.SayAndWait("Well done, you found the cow!");
        state.PauseTiming();
        voice.Hush();
        state.ResumeTiming();
    }
    state.counters["frames_waited"] = frames;
}
BENCHMARK(BM_SpeechLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
