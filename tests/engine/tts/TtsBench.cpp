// How long the voice takes: espeak-ng rendering on the calling thread, and the engine's latency from
// Speak to the PCM arriving through Update (what a child waits before hearing a live utterance,
// less up to one frame of polling). Run by hand: tts_bench.
#include <benchmark/benchmark.h>

#include <thread>

#include "engine/tts/EspeakTextToSpeechEngine.h"

namespace td {
namespace {

void BM_EspeakRender(benchmark::State& state, const char* language, const char* text) {
    EspeakSynthesiser synthesiser;
    const auto voices = synthesiser.ListVoices();
    std::optional<TtsVoice> voice;
    for (const auto& v : voices)
        if (v.language == language) {
            voice = v;
            break;
        }
    std::string error;
    double seconds = 0;
    for (auto _ : state) {
        auto pcm = synthesiser.Synthesise(text, voice, 1.0f, 1.0f, 1.0f, error);
        seconds = static_cast<double>(pcm.size()) / synthesiser.SampleRate();
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["speech_s"] = seconds;
}
BENCHMARK_CAPTURE(BM_EspeakRender, en_number, "en", "7")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EspeakRender, en_phrase, "en", "Well done, you found the cow!")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EspeakRender, ru_phrase, "ru", "Молодец, ты нашёл корову!")->Unit(benchmark::kMillisecond);

// A voice of another language each time: the dictionary switch is part of the cost.
void BM_EspeakRenderSwitchingLanguage(benchmark::State& state) {
    EspeakSynthesiser synthesiser;
    const auto voices = synthesiser.ListVoices();
    std::optional<TtsVoice> de, fr;
    for (const auto& v : voices) {
        if (v.language == "de" && !de) de = v;
        if (v.language == "fr" && !fr) fr = v;
    }
    std::string error;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        auto pcm = synthesiser.Synthesise("Zwei", flip ? de : fr, 1.0f, 1.0f, 1.0f, error);
        benchmark::DoNotOptimize(pcm.data());
    }
}
BENCHMARK(BM_EspeakRenderSwitchingLanguage)->Unit(benchmark::kMillisecond);

void BM_EngineSpeakToPcm(benchmark::State& state) {
    EspeakTextToSpeechEngine engine;
    bool arrived = false;
    auto done = engine.Synthesised().Subscribe([&](const TtsSynthesised&) { arrived = true; });
    auto failed = engine.Failed().Subscribe([&](const TtsFailure&) { arrived = true; });
    engine.ReloadVoices();
    auto voice = std::optional<TtsVoice>();
    for (auto _ : state) {
        arrived = false;
        engine.Speak("Well done, you found the cow!", voice);
        while (!arrived) {
            engine.Update();
            std::this_thread::yield();
        }
    }
}
BENCHMARK(BM_EngineSpeakToPcm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
