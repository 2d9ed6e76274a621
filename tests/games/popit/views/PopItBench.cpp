// Frame cost of the pop-it screen on the software renderer at 1280x800 while a finger slides over
// the board: the touch's ray cast, the bubbles' shape animations, the 3D painter and the drawing.
// Run by hand: game_popit_views_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "tests/common/OffscreenShots.h"
#include "tests/games/popit/views/PopItViewsTestSupport.h"

namespace td {
namespace {

using testing::PopItScreenRig;

// A finger going to and fro along the board's middle row, turning the board over each pass so
// there are always bubbles to pop and bubbles in the middle of their animation.
struct Slide {
    explicit Slide(PopItScreenRig& rig, size_t from, size_t to) : rig(rig) {
        a = rig.Bubble(from);
        b = rig.Bubble(to);
        rig.Router.PointerDown(1, a);
    }
    void Step() {
        constexpr int Steps = 45;
        if (++step > Steps) {
            step = 0;
            forward = !forward;
            rig.Screen.controls->TurnOver();  // the middle row stays put, its bubbles poppable again
        }
        const float t = static_cast<float>(step) / Steps;
        rig.Router.PointerMove(1, forward ? Lerp(a, b, t) : Lerp(b, a, t));
        rig.Frame();
    }
    PopItScreenRig& rig;
    Vec2 a, b;
    int step = 0;
    bool forward = true;
};

void SlideFrames(benchmark::State& state, const char* type, size_t from, size_t to, bool draw) {
    Log::SetStderrLevel(LogLevel::Error);
    testing::OffscreenScreen screen(testing::PopItScreenSize, "bench");
    PopItScreenRig rig;
    rig.Start(type);
    Slide slide(rig, from, to);
    for (auto _ : state) {
        slide.Step();
        if (draw) {
            screen.Draw(rig.Root);
            SDL_RenderPresent(screen.Sdl());
        } else {
            std::vector<Geometry> out;
            rig.Screen.view->Render(ScreenRectOfNode(*rig.Screen.boardNode), out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    const auto& stats = rig.Screen.view->Stats();
    state.counters["bubbles"] = static_cast<double>(rig.Screen.BubbleCount());
    state.counters["drawn"] = stats.drawn;
    state.counters["pushed"] = static_cast<double>(rig.Pushed().size());
}

// The whole frame: update, the 3D painter and the software rasteriser.
void BM_HexagonSlideFrame(benchmark::State& state) { SlideFrames(state, "hexagon", 15, 21, true); }
void BM_RectSlideFrame(benchmark::State& state) { SlideFrames(state, "rect", 12, 17, true); }
// The update and the painter's Geometry alone, without rasterising it.
void BM_HexagonSlideGeometry(benchmark::State& state) { SlideFrames(state, "hexagon", 15, 21, false); }
BENCHMARK(BM_HexagonSlideFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectSlideFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexagonSlideGeometry)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
