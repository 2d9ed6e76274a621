// One frame of a hexagonal pop-it: 37 bubbles a side on a plate, gathered, lit, projected,
// culled and sorted into Geometry. Run by hand: engine_mesh3d_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/mesh3d/MeshRenderer3d.h"

namespace {

using namespace td;

// The scene under test, built once outside the timed loop. The node tree owns the components; the
// raw pointers here stay usable only as long as root and its children do.
struct Board {
    Node root{"Root"};
    Scene3dView* view = nullptr;
    std::vector<MeshRenderer3d*> bubbles;

    explicit Board(int sides) {
        view = &root.CreateChild("View").AddComponent<Scene3dView>();
        view->camera.LookAt({0, -3, 12}, {0, 0, 0});
        const float spacing = 1.1f, thickness = 0.2f;
        BoardMeshSettings plate;
        plate.shape = BoardShape::Hexagon;
        plate.radius = 3 * spacing + 0.9f;
        plate.cornerRadius = 0.4f;
        plate.thickness = thickness;
        auto& board = root.CreateChild("Plate").AddComponent<MeshRenderer3d>();
        board.mesh = std::make_shared<Mesh>(MakeBoardMesh(plate));
        board.color = {0.95f, 0.5f, 0.7f, 1};
        board.sortingLayer = -1;
        board.transform.SetEulerDegrees({0, 15, 0});  // part way through a flip: both sides in play
        view->Add(board);
        // One mesh is shared by every bubble, so differences between them come from the transform,
        // colour and blend weight alone.
        auto bubble = std::make_shared<Mesh>(MakeBubbleMesh(0.45f, 0.3f, 16));
        int n = 0;
        for (int side = 0; side < sides; ++side) {
            for (int q = -3; q <= 3; ++q) {
                for (int r = -3; r <= 3; ++r) {
                    // Cells of the 7 by 7 grid whose coordinates sum beyond 3 either way are
                    // corners outside the hexagon; 37 of the 49 remain.
                    if (std::abs(q + r) > 3) continue;
                    auto& b = root.CreateChild("Bubble").AddComponent<MeshRenderer3d>();
                    b.mesh = bubble;
                    b.color = {0.4f + 0.1f * static_cast<float>(q + 3), 0.6f, 0.9f, 1};
                    b.transform.parent = &board.transform;
                    float z = side == 0 ? thickness / 2 : -thickness / 2;
                    // Slanted grid coordinates become a plane position in which neighbours are 1.1
                    // apart: q = 1, r = 2 gives x = 2.2 and y of about 1.91.
                    b.transform.position = {spacing * (static_cast<float>(q) + static_cast<float>(r) / 2),
                                            spacing * static_cast<float>(r) * std::sqrt(3.0f) / 2, z};
                    if (side == 1) b.transform.SetEulerDegrees({0, 180, 0});
                    // The weights cycle through 0, 0.5 and 1, mixing raised, flat and pressed
                    // bubbles.
                    b.blendWeight = static_cast<float>(n++ % 3) * 0.5f;
                    view->Add(b);
                    bubbles.push_back(&b);
                }
            }
        }
    }
};

void BM_PopItFrame(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    std::vector<Geometry> out;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later frames don't pay for growing it again.
        out.clear();
        board.view->Render({0, 0, 1280, 800}, out);
        // Marks the result as used, so the compiler can't drop the work.
        benchmark::DoNotOptimize(out.data());
    }
    const auto& stats = board.view->Stats();
    state.counters["bubbles"] = static_cast<double>(board.bubbles.size());
    state.counters["submitted"] = stats.triangles;
    state.counters["drawn"] = stats.drawn;
}
// The argument is the number of sides: 37 bubbles, then 74.
BENCHMARK(BM_PopItFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
