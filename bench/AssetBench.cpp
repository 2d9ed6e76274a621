// Loading the whole catalog (every sprite, scene piece and data file of the manifest) through the
// game's asset store, into textures of the software renderer, frame by frame at the store's decode
// budget. Reports the wall time of it all, the frames it spread over and the worst of those frames.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace td {
namespace {

// A windowless SDL set-up for the benchmark, torn down in the reverse order of its making.
struct Screen {
    Screen() {
        Log::SetStderrLevel(LogLevel::Error);
        // Must come before SDL_Init, which reads the variable to pick the video driver; the dummy
        // driver needs no display.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 1280, 800, 0);
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        renderer = std::make_unique<Renderer>(sdl, TD_FONTS_DIR);
    }
    ~Screen() {
        // Members are destroyed only after this body, so without the reset the Renderer would
        // outlive the SDL renderer it was built on.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// The screen is set up once outside the timed loop, while the scheduler and store are rebuilt in
// each iteration, so every pass starts with a new store. The counters are reset per pass and
// therefore report the last one.
void BM_LoadWholeCatalog(benchmark::State& state) {
    Screen screen;
    int frames = 0, entries = 0, failed = 0;
    double worstFrameMs = 0;
    for (auto _ : state) {
        FrameScheduler scheduler;
        FileAssetStore store(TD_ASSETS_DIR, scheduler, screen.renderer->Factory());
        int pending = 0;
        std::vector<Subscription> loads;
        auto done = [&pending, &failed](bool ok) {
            --pending;
            if (!ok) ++failed;
        };
        failed = 0;
        for (const auto& entry : store.Manifest().Entries()) {
            // Counted before the load is asked for, so the count would hold even if a callback ran
            // at once.
            ++pending;
            switch (entry.type) {
                case AssetType::Sprite:
                    loads.push_back(store.LoadSprite(entry.key, [done](std::shared_ptr<Sprite> s) { done(s != nullptr); }));
                    break;
                case AssetType::Piece:
                    loads.push_back(store.LoadPiece(entry.key, [done](std::shared_ptr<ScenePiece> p) { done(p != nullptr); }));
                    break;
                case AssetType::Data:
                    loads.push_back(store.LoadText(entry.key, [done](std::shared_ptr<TextAsset> t) { done(t != nullptr); }));
                    break;
            }
        }
        entries = static_cast<int>(store.Manifest().Entries().size());
        frames = 0;
        worstFrameMs = 0;
        // The frame cap ends the pass even if some load never answers.
        while (pending > 0 && frames < 100000) {
            auto start = std::chrono::steady_clock::now();
            // The ticks claim a sixtieth of a second each but run back to back without sleeping,
            // so the time measured is work, not waiting.
            scheduler.Tick(1.0 / 60);
            worstFrameMs = std::max(
                worstFrameMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++frames;
        }
    }
    state.counters["entries"] = entries;
    state.counters["failed"] = failed;
    state.counters["frames"] = frames;
    state.counters["worst_frame_ms"] = worstFrameMs;
}
// Real time makes the result wall-clock time rather than the main thread's processor time.
BENCHMARK(BM_LoadWholeCatalog)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
