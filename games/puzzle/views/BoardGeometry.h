#pragma once
// Small helpers of the drag-and-drop board: fresh canvas rectangles, overlap, lookups by name
// inside loaded pieces, removal of nodes, and the procedural pictures the screen draws itself.
#include <memory>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"

namespace td {

// The node's rectangle in canvas pixels, computed down from its canvas now: the layout pass runs
// when drawing, so during a drag its rectangles may be a frame old. AspectRatioFitters are not
// applied (the board uses none).
Rect CanvasRectOf(const RectTransform& rt);
// Canvas-pixel rectangle of the canvas above the node (its last layout size, or its reference).
Rect CanvasBounds(const Canvas& canvas);

// Rectangles with a negative width or height (a mirrored node) are taken as their area.
Rect Normalized(Rect r);
bool Overlaps(Rect a, Rect b);

// Depth-first below root (root itself excluded); the first node of that name.
Node* FindDescendant(Node& root, std::string_view name);
// The Image on the named node below root, or nullptr.
Image* FindImage(Node& root, std::string_view name);

void DestroyNode(Node& node);
void DestroyChildren(Node& node);
void DestroyFirstChild(Node& node);

RectTransform& AddStretchedRect(Node& node);

namespace BoardPictures {
// A vertical gradient, top colour to bottom colour.
std::shared_ptr<Sprite> Gradient(Color top, Color bottom, int height = 256);
// A white rounded square with soft edges (tint it with Image::color).
std::shared_ptr<Sprite> RoundedSquare(int size = 128, float cornerFraction = 0.22f);
}  // namespace BoardPictures

}  // namespace td
