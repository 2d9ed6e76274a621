// Frame cost of a busy scene on the software renderer at 1280x800: 240 sprites, texts, and a
// particle system, updated and drawn as one frame of the game would be.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/physics/ParticleView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Ui.h"

namespace td {
namespace {

// Fixture the benchmarks below share. The constructor does the whole setup, so building it ahead
// of the timed loop keeps that cost out of the figures.
struct BusyScene {
    explicit BusyScene(bool rotated = true) : rotated(rotated) {
        // Has to precede SDL_Init, which reads the variable when it picks a video driver; with the
        // dummy driver no display is needed.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 1280, 800, 0);
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        renderer = std::make_unique<Renderer>(sdl, TD_FONTS_DIR);
        ImageData image{128, 128, std::vector<std::uint8_t>(128 * 128 * 4)};
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = static_cast<std::uint8_t>(i % 251);
            image.rgba[i + 1] = 120;
            image.rgba[i + 2] = 200;
            // i / 4 is the pixel index and % 128 its column, so the 16 leftmost columns are
            // transparent and the other 112 opaque: byte 60 is pixel 15, alpha 0; byte 64 is pixel
            // 16, alpha 255.
            image.rgba[i + 3] = (i / 4) % 128 < 16 ? 0 : 255;
        }
        auto sprite = Sprite::FromTexture(renderer->CreateTexture(std::move(image)), "tile", 128);
        root.CreateChild("Camera").AddComponent<Camera>().orthographicSize = 5;
        for (int i = 0; i < 240; ++i) {
            auto& n = root.CreateChild("Sprite");
            // A grid of 20 columns and 12 rows, 0.8 apart: i = 239 is column 19, row 11, at (7.7,
            // 4.3).
            n.SetLocalPosition(Vec2{-7.5f + static_cast<float>(i % 20) * 0.8f, -4.5f + static_cast<float>(i / 20) * 0.8f});
            if (rotated) n.SetLocalRotation(static_cast<float>(i * 7));
            auto& s = n.AddComponent<SpriteRenderer>();
            s.sprite = sprite;
            s.color = {1, 1, 1, 0.9f};
            nodes.push_back(&n);
        }
        ParticleSettings settings;
        settings.maxParticles = 200;
        settings.ratePerSecond = 120;
        settings.startLifetime = {1.5f, 2.5f};
        settings.startSpeed = {1, 3};
        settings.startSize = {0.3f, 0.6f};
        auto& p = root.CreateChild("Particles").AddComponent<ParticleView>(settings, 7);
        p.sprite = sprite;
        p.system.Play();
        // Runs the particles ahead by two seconds, so that timing does not begin with an empty
        // system.
        p.system.Simulate(2.0f);
        particles = &p;
        auto& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        for (int i = 0; i < 8; ++i) {
            auto& label = canvas.CreateChild("Label");
            auto& rt = label.AddComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0.5f, 0.1f + 0.1f * static_cast<float>(i)};
            rt.sizeDelta = {600, 60};
            label.AddComponent<Text>().text = "Tumbledew " + std::to_string(i);
        }
    }
    ~BusyScene() {
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
        // Reset by hand because members are destroyed after this body, when the SDL renderer it
        // was built on would already be gone.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    void Update(float dt) {
        if (rotated)
            for (auto* n : nodes) n->SetLocalRotation(n->LocalRotation() + 30 * dt);
        particles->system.Update(dt);
    }

    bool rotated;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    Node root{"Scene"};
    // Borrowed pointers into the tree under root, as is particles; neither may be used once the
    // destructor has detached the children.
    std::vector<Node*> nodes;
    ParticleView* particles = nullptr;
};

// Argument 1: every sprite turning (the worst case); 0: upright sprites, as most screens have.
void BM_BusyFrame(benchmark::State& state) {
    BusyScene scene(state.range(0) != 0);
    for (auto _ : state) {
        scene.Update(1.0f / 60);
        scene.renderer->Draw(scene.root, {1280, 800});
        SDL_RenderPresent(scene.sdl);
    }
}
BENCHMARK(BM_BusyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Same scene with turning sprites, but it stops at the draw list; set against BM_BusyFrame with
// argument 1, it shows how much of a frame goes into drawing and presenting.
void BM_BusyUpdateAndDrawList(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        scene.Update(1.0f / 60);
        // The list is otherwise unused, so DoNotOptimize keeps the compiler from dropping the
        // work.
        benchmark::DoNotOptimize(BuildDrawList(scene.root, {1280, 800}));
    }
}
BENCHMARK(BM_BusyUpdateAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
