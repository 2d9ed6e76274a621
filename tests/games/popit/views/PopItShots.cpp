// Not a test: draws the pop-it screen offscreen on the software renderer and saves PNGs to look at.
//   game_popit_views_shots [output folder, default /tmp/popit-shots]
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "tests/games/popit/views/PopItViewsTestSupport.h"

namespace {

using namespace td;
using td::testing::PopItScreenRig;

struct Offscreen {
    Offscreen() {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("popit", 0, 0, 1280, 800, 0);
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        renderer = std::make_unique<Renderer>(sdl, TD_FONTS_DIR);
    }
    ~Offscreen() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    void Shoot(PopItScreenRig& rig, const std::string& path) {
        renderer->Draw(rig.Root, rig.Size);
        std::printf("%s: %d triangles\n", path.c_str(), renderer->Stats().triangles);
        renderer->SaveScreenshot(path, rig.Size);
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// Each shot on a fresh screen, so none depends on what an earlier one left on its board.
template <class Setup>
void Shot(Offscreen& screen, const std::string& folder, const std::string& name, Setup setup) {
    PopItScreenRig rig;
    setup(rig);
    rig.Frame();
    screen.Shoot(rig, folder + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp/popit-shots";
    std::filesystem::create_directories(folder);
    Offscreen screen;
    Shot(screen, folder, "rect_fresh", [](PopItScreenRig& rig) { rig.Start("rect"); });
    Shot(screen, folder, "rect_pushed", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u, 21u, 22u, 23u, 29u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.Bubble(16));  // still on its way in
        rig.Clock.Advance(0.05);
        rig.Layout();
    });
    Shot(screen, folder, "hexagon", [](PopItScreenRig& rig) {
        rig.Start("hexagon");
        for (size_t i : {4u, 10u, 18u, 26u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(1.0);
    });
    Shot(screen, folder, "rect_turned_over", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u, 21u, 22u, 23u, 29u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.CentreOf(*rig.Screen.turnOver));
        rig.Clock.Advance(1.0);
    });
    Shot(screen, folder, "rect_mid_turn", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.CentreOf(*rig.Screen.turnOver));
        rig.Clock.Advance(0.2);
    });
    Shot(screen, folder, "hexagon_tilted", [](PopItScreenRig& rig) {
        rig.Start("hexagon");
        const Rect pad = rig.Screen.TiltAreaRect();
        rig.Router.PointerDown(1, pad.Center());
        rig.Frame();
        rig.Router.PointerMove(1, pad.Center() + Vec2{pad.w * 0.4f, -pad.h * 0.3f});
        rig.Frame();
    });
    return 0;
}
