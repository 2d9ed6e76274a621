// The cost of one brush stamp (with the copy the renderer makes when it re-uploads the mask and
// its cover) and of a failing fill check over a fully covered mask. Run by hand:
//   game_scratch_views_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Ui.h"
#include "games/scratch/views/RawImageScratch.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/scratch/views/ScratchTestSupport.h"

namespace td {
namespace {

struct Bench {
    explicit Bench(int pictureWidth, int pictureHeight) {
        Log::SetStderrLevel(LogLevel::Error);
        root.AddComponent<Canvas>().referenceResolution = {1280, 800};
        root.AddComponent<RectTransform>();
        Node& picture = root.CreateChild("Picture");
        picture.AddComponent<RectTransform>().sizeDelta = {1000, 700};
        picture.AddComponent<Image>();
        scratch = &picture.AddComponent<RawImageScratch>();
        scratch->Init(bus, input);
        LayoutCanvases(root, {1280, 800});
        run = scratch->CreateScratchCompletedEventObservable(testing::MakePicture(pictureWidth, pictureHeight))
                  .Subscribe([](bool) {});
    }
    Node root;
    testing::DeclaredSignalBus bus;
    testing::HandInput input;
    RawImageScratch* scratch = nullptr;
    Subscription run;
};

void BM_BrushStamp(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::uint8_t> staging(bench.scratch->MaskTexture()->Pixels().size() * 2);
    float x = 140;
    for (auto _ : state) {
        bench.scratch->ApplyBrushToMask({x, 400});
        // What the renderer copies when the versions moved: the whole mask and cover.
        const auto& mask = bench.scratch->MaskTexture()->Pixels();
        const auto& cover = bench.scratch->CoverTexture()->Pixels();
        std::memcpy(staging.data(), mask.data(), mask.size());
        std::memcpy(staging.data() + mask.size(), cover.data(), cover.size());
        benchmark::DoNotOptimize(staging.data());
        x = x > 1130 ? 140 : x + 7;
    }
    state.SetLabel(std::to_string(bench.scratch->MaskTexture()->Width()) + "x" +
                   std::to_string(bench.scratch->MaskTexture()->Height()) + " mask");
}
BENCHMARK(BM_BrushStamp)->Args({1000, 700})->Args({2048, 2048});

void BM_FillCheck(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(bench.scratch->CheckMaskForFillOfPercent(0.9f));
    state.SetLabel(std::to_string(bench.scratch->MaskTexture()->Width()) + "x" +
                   std::to_string(bench.scratch->MaskTexture()->Height()) + " mask, all covered");
}
BENCHMARK(BM_FillCheck)->Args({1000, 700})->Args({2048, 2048});

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
