/*
 * Flattens the scene tree into one back-to-front list of things to draw. BuildDrawList lays out
 * the canvases, then one walk gathers world items and sets enabled canvases aside, and a second
 * walk goes through each canvas in turn. Sprites and world customs come out with an empty
 * rectangle and no canvas, while UI items carry both, which is how a reader of the list tells them
 * apart.
 */
#include "engine/scene/DrawList.h"

#include <algorithm>

namespace td {

Rect ScreenRectOf(const RectTransform& rt, const Canvas& canvas) {
    Rect r = rt.rect;
    // Scale about each UI node's own pivot, innermost first, as a nested transform would.
    float sx = 1, sy = 1;
    // The walk stops at the node holding the Canvas, so that node's own scale is left out;
    // canvas.scaleFactor is applied separately below.
    for (const Node* n = &rt.GetNode(); n && !n->GetComponent<Canvas>(); n = n->Parent()) {
        sx *= n->LocalScale().x;
        sy *= n->LocalScale().y;
    }
    // With x 100, width 200, pivot 0.5 and a combined scale of 0.5, the pivot sits at 200, the
    // scaled rectangle starts at 150 and is 100 wide. A scaleFactor of 2 then gives x 300, width
    // 200.
    Vec2 pivot{r.x + rt.pivot.x * r.w, r.y + rt.pivot.y * r.h};
    Rect scaled{pivot.x - rt.pivot.x * r.w * sx, pivot.y - rt.pivot.y * r.h * sy, r.w * sx, r.h * sy};
    float f = canvas.scaleFactor;
    return {scaled.x * f, scaled.y * f, scaled.w * f, scaled.h * f};
}

namespace {

void CollectWorld(Node& node, std::vector<std::pair<int, DrawItem>>& out, std::vector<Canvas*>& canvases) {
    if (!node.ActiveSelf()) return;
    // An enabled canvas ends the walk here, so nothing beneath it is also listed as a world item.
    if (auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->enabled) {
        canvases.push_back(canvas);
        return;
    }
    for (auto& c : node.Components()) {
        if (!c->enabled) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get()); s && s->sprite)
            out.push_back({s->sortingOrder, {DrawItem::Kind::Sprite, &node, s, nullptr, {}, 1}});
        else if (auto* d = dynamic_cast<CustomDrawable*>(c.get()))
            out.push_back({d->sortingOrder, {DrawItem::Kind::Custom, &node, d, nullptr, {}, 1}});
    }
    for (auto& child : node.Children()) CollectWorld(*child, out, canvases);
}

void CollectUi(Node& node, Canvas& canvas, float alpha, std::vector<DrawItem>& out) {
    if (!node.ActiveSelf()) return;
    // alpha is passed by value, so a group fades its own branch and not its siblings: 0.5 inside
    // 0.8 gives 0.4.
    if (auto* g = node.GetComponent<CanvasGroup>()) alpha *= g->alpha;
    if (auto* rt = node.GetComponent<RectTransform>()) {
        Rect screen = ScreenRectOf(*rt, canvas);
        for (auto& c : node.Components()) {
            if (!c->enabled) continue;
            if (auto* img = dynamic_cast<Image*>(c.get()))
                out.push_back({DrawItem::Kind::Image, &node, img, &canvas, screen, alpha});
            else if (auto* text = dynamic_cast<Text*>(c.get()))
                out.push_back({DrawItem::Kind::Text, &node, text, &canvas, screen, alpha});
            else if (auto* d = dynamic_cast<CustomDrawable*>(c.get()))
                out.push_back({DrawItem::Kind::Custom, &node, d, &canvas, screen, alpha});
        }
    }
    // Children are visited even when this node has no RectTransform and so added nothing itself.
    for (auto& child : node.Children()) CollectUi(*child, canvas, alpha, out);
}

}  // namespace

std::vector<DrawItem> BuildDrawList(Node& root, Vec2 screenSize) {
    // Must come before collecting, since ScreenRectOf reads each rect and scaleFactor as they
    // stand.
    LayoutCanvases(root, screenSize);
    std::vector<std::pair<int, DrawItem>> world;
    std::vector<Canvas*> canvases;
    CollectWorld(root, world, canvases);
    // Stability keeps tree order among equal sorting orders; a plain sort could swap overlapping
    // sprites.
    std::stable_sort(world.begin(), world.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DrawItem> items;
    items.reserve(world.size() + 64);
    for (auto& [order, item] : world) items.push_back(item);
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    // The walk starts at the canvas's children and never looks at a CanvasGroup on the canvas node
    // itself, so the starting alpha is asked for here.
    for (auto* canvas : canvases)
        for (auto& child : canvas->GetNode().Children()) CollectUi(*child, *canvas, GroupAlpha(canvas->GetNode()), items);
    return items;
}

}  // namespace td
