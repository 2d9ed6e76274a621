#pragma once
// The two pop-it boards as data and meshes: where the bubbles sit on the plate, the rainbow of
// their rows, and the plate, bubble and shadow meshes a board view draws them with.
// Board space is the mesh layer's: the plate lies in xy (y up), its front faces +z.
//
// Drawn by the software rasteriser, a triangle costs its bounding box, and several times more
// when its corners differ in colour. So the plate comes as one flat-coloured band a row (no
// texture), cut into small, even triangles; and the bubbles keep to modest triangle counts.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/mesh3d/Mesh.h"

namespace td {

struct PopitBoardLayout {
    BoardMeshSettings plate;
    float bubbleRadius = 0.4f;
    float bubbleHeight = 0.3f;
    int bubbleSegments = 16;
    int bubbleRings = 4;
    float spacing = 1;               // centre to centre along a row
    std::vector<Vec2> bubbles;       // centres, row by row from the top, each row left to right
    std::vector<int> rows;           // the row of each bubble, 0 at the top
    std::vector<Color> rowColors;    // one a row, from the top
    Vec2 plateExtent;                // the plate's bounding box, for its collider

    int RowCount() const { return static_cast<int>(rowColors.size()); }
};

// The rainbow, red first; rows past its end start it again.
Color PopitRowColor(int row);

// columns × rows bubbles on a rounded rectangle.
PopitBoardLayout MakeRectBoardLayout(int columns = 6, int rows = 5);
// A hexagon of bubbles `rings` deep around a centre one (3: 37 bubbles in 7 rows of 4 to 7), on a
// hexagonal plate with corners left and right like the bubbles' outline.
PopitBoardLayout MakeHexBoardLayout(int rings = 3);
// "rect" or "hexagon"; anything else is a programmer error.
PopitBoardLayout MakeBoardLayout(std::string_view popitType);

struct PopitBoardMeshes {
    std::vector<std::shared_ptr<const Mesh>> plateRows;  // one a row, from the top
    std::shared_ptr<const Mesh> bubble;                  // blend shape 0 = up, 1 = pushed through
    std::shared_ptr<const Mesh> shadow;                  // the edge of the plate's front, flat
};

PopitBoardMeshes MakeBoardMeshes(const PopitBoardLayout& layout);

// The plate MakeBoardMesh makes (front at +thickness/2, back at -thickness/2, the rim between) cut
// across at each height in `cuts` (descending) into bands, top band first; their faces in even
// triangles with no edge much longer than maxEdge. Neighbouring bands share their cut's points exactly.
std::vector<Mesh> MakePlateBands(const BoardMeshSettings& settings, const std::vector<float>& cuts,
                                 float maxEdge = 0.6f);

// A silicone bubble: a soft dome that flares out into the plate instead of meeting it at a crease.
// The conventions of MakeBubbleMesh: it rises along +z from z = 0, its blend shape mirrors it through
// the plate into a dip, and it has segments × (2 × rings - 1) triangles.
Mesh MakeSiliconeBubbleMesh(float radius, float height, int segments = 16, int rings = 6);

}  // namespace td
