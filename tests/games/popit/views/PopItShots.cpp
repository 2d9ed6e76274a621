// Not a test: draws the pop-it screen offscreen on the software renderer and saves PNGs to look at.
//   game_popit_views_shots [output folder, default /tmp/popit-shots]
#include <cstdio>
#include <string>

#include "tests/common/OffscreenShots.h"
#include "tests/games/popit/views/PopItViewsTestSupport.h"

namespace {

using namespace td;
using td::testing::OffscreenShots;
using td::testing::PopItScreenRig;

// Each shot on a fresh screen, so none depends on what an earlier one left on its board. The rig lays
// itself out in Frame(), so it is drawn as it stands.
template <class Setup>
void Shot(OffscreenShots& shots, const std::string& name, Setup setup) {
    PopItScreenRig rig;
    setup(rig);
    rig.Frame();
    shots.Screen().Draw(rig.Root);
    std::printf("%s: %d triangles\n", (shots.Folder() / (name + ".png")).c_str(),
                shots.Screen().GetRenderer().Stats().triangles);
    shots.Save(name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    OffscreenShots shots(argc, argv, "/tmp/popit-shots", td::testing::PopItScreenSize);
    if (!shots.Ready()) return 1;
    Shot(shots, "rect_fresh", [](PopItScreenRig& rig) { rig.Start("rect"); });
    Shot(shots, "rect_pushed", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u, 21u, 22u, 23u, 29u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.Bubble(16));  // still on its way in
        rig.Clock.Advance(0.05);
        rig.Layout();
    });
    Shot(shots, "hexagon", [](PopItScreenRig& rig) {
        rig.Start("hexagon");
        for (size_t i : {4u, 10u, 18u, 26u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(1.0);
    });
    Shot(shots, "rect_turned_over", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u, 21u, 22u, 23u, 29u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.CentreOf(*rig.Screen.turnOver));
        rig.Clock.Advance(1.0);
    });
    Shot(shots, "rect_mid_turn", [](PopItScreenRig& rig) {
        rig.Start("rect");
        for (size_t i : {0u, 7u, 8u, 14u}) rig.Tap(rig.Bubble(i));
        rig.Clock.Advance(0.5);
        rig.Tap(rig.CentreOf(*rig.Screen.turnOver));
        rig.Clock.Advance(0.2);
    });
    Shot(shots, "hexagon_tilted", [](PopItScreenRig& rig) {
        rig.Start("hexagon");
        const Rect pad = rig.Screen.TiltAreaRect();
        rig.Router.PointerDown(1, pad.Center());
        rig.Frame();
        rig.Router.PointerMove(1, pad.Center() + Vec2{pad.w * 0.4f, -pad.h * 0.3f});
        rig.Frame();
    });
    return 0;
}
