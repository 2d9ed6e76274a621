// The cost of one frame with many tweens running (a screen full of bobbing balloons).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/tween/Tweener.h"

namespace {

// Infinite loops keep all the tweens running however many iterations are timed. The i % 7 term
// spreads durations from 1.0 to 1.6 s, so the tweens do not all turn round in the same frame.
void BM_FrameWithRunningTweens(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    td::FrameScheduler clock;
    td::Tweener tweener(clock);
    // Sized once up front, because each tween keeps a pointer to its element and a reallocation
    // would leave those pointers dangling.
    std::vector<td::Vec2> positions(count);
    for (size_t i = 0; i < count; ++i)
        tweener.To(&positions[i], td::Vec2{100, 50}, 1.0f + static_cast<float>(i % 7) * 0.1f)
            .SetLoops(-1, td::LoopType::Yoyo)
            .SetEase(td::Ease::InOutSine);
    for (auto _ : state) {
        clock.Tick(1.0 / 60.0);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["active"] = static_cast<double>(tweener.ActiveCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(1000);

void BM_ShortTweensMadeAndFinished(benchmark::State& state) {
    td::FrameScheduler clock;
    td::Tweener tweener(clock);
    float value = 0;
    for (auto _ : state) {
        // 0.01 s is shorter than the 1/60 s tick below, so each batch ends within its own
        // iteration.
        for (int i = 0; i < 1000; ++i) tweener.To(&value, 1.0f, 0.01f);
        clock.Tick(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_ShortTweensMadeAndFinished);

}  // namespace

BENCHMARK_MAIN();
