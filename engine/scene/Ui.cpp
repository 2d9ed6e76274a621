/*
 * Turns anchors, pivots and sizes into rectangles in canvas pixels, and gives buttons and toggles
 * their response to the pointer. A layout pass walks down from the root: each active canvas works
 * out its scale from the screen, then hands its full area to its children, and each rectangle is
 * computed from its parent's finished one. Fitters and grids write into the transforms during that
 * walk, so their steps must come before the rectangles that depend on them. The group and canvas
 * queries go the other way, from a node up through its parents.
 */
#include "engine/scene/Ui.h"

#include <cmath>

namespace td {

// The size is the anchor span plus sizeDelta, and the rectangle is then hung from its pivot. With
// anchors 0 to 1, pivot 0.5 and sizeDelta -20 in a parent 200 wide at x 0, the width is 180, the
// pivot lands at 100 and the left edge at 10.
Rect RectTransform::ComputeRect(const Rect& parent) const {
    Vec2 anchorPos{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
    Vec2 anchorSize{(anchorMax.x - anchorMin.x) * parent.w, (anchorMax.y - anchorMin.y) * parent.h};
    Vec2 size = anchorSize + sizeDelta;
    Vec2 pivotPos{anchorPos.x + anchorSize.x * pivot.x + anchoredPosition.x,
                  anchorPos.y + anchorSize.y * pivot.y + anchoredPosition.y};
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

void RectTransform::SetSize(Vec2 size, Vec2 parentSize) {
    Vec2 anchorSize{(anchorMax.x - anchorMin.x) * parentSize.x, (anchorMax.y - anchorMin.y) * parentSize.y};
    // Inverts the sum in ComputeRect, so the next ComputeRect against the same parent size gives
    // exactly this size.
    sizeDelta = size - anchorSize;
}

void Canvas::Fit(Vec2 screenSize) {
    // Blending logarithms makes doubling and halving cancel out. At 2560x800 against 1280x800 with
    // a match of 0.5, the logs are 1 and 0, so the scale is 2^0.5, about 1.41. The floor of 1
    // keeps the logarithm finite for an empty window.
    float logW = std::log2(std::max(1.0f, screenSize.x) / referenceResolution.x);
    float logH = std::log2(std::max(1.0f, screenSize.y) / referenceResolution.y);
    scaleFactor = std::exp2(Lerp(logW, logH, matchWidthOrHeight));
    size = screenSize / scaleFactor;
}

Button::Button() {
    onPointerDown = [this](const PointerEventData&) { _pressed = Interactable(); };
    // Cleared without asking Interactable, so a button disabled while held does not stay pressed.
    onPointerUp = [this](const PointerEventData&) { _pressed = false; };
    // Qualified because Button's own onClick command hides the handler of the same name.
    PointerHandler::onClick = [this](const PointerEventData&) {
        if (Interactable()) onClick.Execute();
    };
}

void Button::Click() {
    if (Interactable()) onClick.Execute();
}

Toggle::Toggle() {
    PointerHandler::onClick = [this](const PointerEventData&) {
        if (!interactable) return;
        if (group != 0) {
            if (isOn.Value()) return;  // a group always keeps one on
            // The others go off before this one goes on, so observers briefly see none on. This
            // runs for clicks; setting isOn directly leaves the siblings alone.
            if (auto* parent = GetNode().Parent())
                for (auto& sibling : parent->Children())
                    if (auto* other = sibling->GetComponent<Toggle>(); other && other != this && other->group == group)
                        other->isOn.Set(false);
        }
        isOn.Set(!isOn.Value());
    };
}

void GridLayoutGroup::Arrange(const Rect& own) {
    std::vector<RectTransform*> cells;
    for (auto& child : GetNode().Children())
        if (child->ActiveSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) cells.push_back(rt);
    if (cells.empty()) return;
    // A row of n cells has n - 1 gaps, so one extra gap is added before dividing: width 430 with
    // cells of 100 and gaps of 10 gives 440 / 110 = 4.
    int perRow = columns > 0 ? columns
                             : std::max(1, static_cast<int>((own.w + spacing.x) / (cellSize.x + spacing.x)));
    // Rounds up: 9 cells at 4 per row take 3 rows. A short last row still starts at the left of
    // the full row's width.
    int rows = (static_cast<int>(cells.size()) + perRow - 1) / perRow;
    float usedW = perRow * cellSize.x + (perRow - 1) * spacing.x;
    float usedH = rows * cellSize.y + (rows - 1) * spacing.y;
    float startX = centered ? (own.w - usedW) / 2 : 0;
    float startY = centered ? (own.h - usedH) / 2 : 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
        auto* rt = cells[i];
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = cellSize;
        rt->anchoredPosition = {startX + col * (cellSize.x + spacing.x), startY + row * (cellSize.y + spacing.y)};
    }
}

namespace {

void LayoutNode(Node& node, const Rect& parentRect) {
    Rect own = parentRect;
    if (auto* rt = node.GetComponent<RectTransform>()) {
        if (auto* fitter = node.GetComponent<AspectRatioFitter>(); fitter && fitter->aspectRatio > 0) {
            Rect r = rt->ComputeRect(parentRect);
            Vec2 parentSize{parentRect.w, parentRect.h};
            switch (fitter->mode) {
                case AspectRatioFitter::Mode::HeightControlsWidth:
                    rt->SetSize({r.h * fitter->aspectRatio, r.h}, parentSize);
                    break;
                case AspectRatioFitter::Mode::WidthControlsHeight:
                    rt->SetSize({r.w, r.w / fitter->aspectRatio}, parentSize);
                    break;
                case AspectRatioFitter::Mode::FitInParent:
                case AspectRatioFitter::Mode::EnvelopeParent: {
                    float byHeight = parentRect.h * fitter->aspectRatio;
                    // Fitting and enveloping make opposite choices from one test. In a 400x200
                    // parent at ratio 1, byHeight is 200, so fitting gives 200x200 and enveloping
                    // 400x400.
                    bool fitHeight = (fitter->mode == AspectRatioFitter::Mode::FitInParent) == (byHeight <= parentRect.w);
                    Vec2 size = fitHeight ? Vec2{byHeight, parentRect.h}
                                          : Vec2{parentRect.w, parentRect.w / fitter->aspectRatio};
                    // With both anchors at one point the span is zero, so sizeDelta is the whole
                    // size.
                    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
                    rt->anchoredPosition = {};
                    rt->sizeDelta = size;
                    break;
                }
                case AspectRatioFitter::Mode::None: break;
            }
        }
        rt->rect = rt->ComputeRect(parentRect);
        own = rt->rect;
        // Needs this node's final size and must run before the children are visited, as it
        // rewrites their transforms. The origin is zero because cells are placed relative to this
        // node.
        if (auto* grid = node.GetComponent<GridLayoutGroup>()) grid->Arrange({0, 0, own.w, own.h});
    }
    for (auto& child : node.Children())
        if (child->ActiveSelf()) LayoutNode(*child, own);
}

}  // namespace

namespace {
// Inactive subtrees (the screens not shown) are skipped whole: nothing in them is laid out or drawn.
void LayoutActiveCanvases(Node& n, Vec2 screenSize) {
    if (!n.ActiveSelf()) return;
    if (auto* canvas = n.GetComponent<Canvas>()) {
        canvas->Fit(screenSize);
        Rect full{0, 0, canvas->size.x, canvas->size.y};
        if (auto* rt = n.GetComponent<RectTransform>()) rt->rect = full;
        for (auto& child : n.Children())
            if (child->ActiveSelf()) LayoutNode(*child, full);
    }
    // Carries on below a canvas too: a nested one is first laid out as an ordinary child, then its
    // own fit overwrites those rectangles.
    for (auto& child : n.Children()) LayoutActiveCanvases(*child, screenSize);
}
}  // namespace

void LayoutCanvases(Node& root, Vec2 screenSize) {
    // The walk checks each node's own flag, so inactive parents above the root are ruled out here.
    if (root.ActiveInHierarchy()) LayoutActiveCanvases(root, screenSize);
}

RectTransform& UiRect(Node& node) {
    if (auto* rt = node.GetComponent<RectTransform>()) return *rt;
    return node.AddComponent<RectTransform>();
}

Image& AddImage(Node& node, std::shared_ptr<Sprite> sprite, Color color, bool raycastTarget) {
    auto& image = node.AddComponent<Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycastTarget;
    return image;
}

Node& CreateStretchedChild(Node& parent, std::string name) {
    auto& node = parent.CreateChild(std::move(name));
    UiRect(node).StretchToParent();
    return node;
}

Node& CreateAnchoredChild(Node& parent, std::string name, Vec2 size, Vec2 anchor, Vec2 offset) {
    auto& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    // The pivot keeps its default of 0.5, which is what puts the centre at the offset.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return node;
}

float GroupAlpha(const Node& node) {
    float alpha = 1;
    for (const Node* n = &node; n; n = n->Parent())
        if (auto* g = n->GetComponent<CanvasGroup>()) alpha *= g->alpha;
    return alpha;
}

bool GroupInteractable(const Node& node) {
    // Either flag switched off at any level is enough to block; alpha plays no part.
    for (const Node* n = &node; n; n = n->Parent())
        if (auto* g = n->GetComponent<CanvasGroup>(); g && (!g->interactable || !g->blocksRaycasts)) return false;
    return true;
}

Canvas* CanvasOf(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace td
