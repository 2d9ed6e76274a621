#pragma once
// UI canvas components. Canvas space is in canvas pixels with the origin at the top left and y
// growing downwards; a Canvas scales it to the screen from a reference resolution.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Command.h"
#include "engine/core/Math.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Node.h"

namespace td {

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // Set by the layout pass: the rectangle in canvas pixels.
    Rect rect;

    void StretchToParent() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {};
        sizeDelta = {};
    }
    // Keeps the anchors; sets the size the anchors leave open.
    void SetSize(Vec2 size, Vec2 parentSize);
    Rect ComputeRect(const Rect& parent) const;
};

class Canvas final : public Component {
public:
    Vec2 referenceResolution{1280, 800};
    float matchWidthOrHeight = 0.5f;  // 0: scale by width, 1: by height
    int sortOrder = 0;
    // Where the frame shows this canvas, the software renderer may keep what holds still at the
    // bottom of the frame as one picture (a board of see-through pictures under a dragged one).
    bool keepStillBottom = false;

    // Set by the layout pass.
    float scaleFactor = 1;
    Vec2 size;  // canvas pixels

    void Fit(Vec2 screenSize);
    Vec2 ScreenToCanvas(Vec2 screen) const { return screen / scaleFactor; }
    Vec2 CanvasToScreen(Vec2 canvas) const { return canvas * scaleFactor; }
};

// Fades and blocks everything below it.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Image final : public Component {
public:
    std::shared_ptr<Sprite> sprite;  // none: a plain rectangle of the colour
    Color color = Color::White();
    bool preserveAspect = false;
    bool raycastTarget = true;
    // When set, draws only this part of the sprite's rect (0..1 of each side).
    std::optional<Rect> uvRect;
};

enum class TextAlign { Left, Center, Right };

class Text final : public Component {
public:
    std::string text;
    float fontSize = 48;
    Color color{0.2f, 0.2f, 0.25f, 1};
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool raycastTarget = false;
    // Outline drawn around the glyphs, in pixels at the font size (0: none).
    float outline = 0;
    Color outlineColor{1, 1, 1, 1};
    // Set: too wide a text is drawn smaller, down to this size, then on up to maxLines lines, and
    // at the floor cut with an ellipsis (engine/scene/TextFit.h). 0: it is squeezed to the width.
    float minFontSize = 0;
    int maxLines = 1;

    // A label that must stay inside its box in every language.
    void FitWidth(float floorSize, int lines = 2) {
        minFontSize = floorSize;
        maxLines = lines;
    }
};

// A pointer target: the input router calls these for the topmost target under a pointer.
struct PointerEventData {
    int pointerId = 0;
    Vec2 screenPosition;
    Vec2 pressPosition;
    Vec2 delta;
};

class PointerHandler : public Component {
public:
    std::function<void(const PointerEventData&)> onPointerDown, onPointerUp, onClick, onBeginDrag, onDrag, onEndDrag;
    bool wantsDrag() const { return onBeginDrag || onDrag || onEndDrag; }
};

class Button final : public PointerHandler {
public:
    Button();
    Command<> onClick;
    bool Interactable() const { return _interactable.Value(); }
    void SetInteractable(bool value) { _interactable.Set(value); }
    ReadOnlyObservable<bool> InteractableValue() const { return _interactable; }
    // Runs the click as if pressed (the back button's route to a button).
    void Click();
    bool IsPressed() const { return _pressed; }

private:
    ObservableValue<bool> _interactable{true};
    bool _pressed = false;
};

class Toggle final : public PointerHandler {
public:
    Toggle();
    ObservableValue<bool> isOn{false};
    bool interactable = true;
    // Toggles sharing a group id under one parent switch each other off.
    int group = 0;
};

class GridLayoutGroup final : public Component {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{10, 10};
    int columns = 0;  // 0: as many as fit
    bool centered = true;
    void Arrange(const Rect& own);
};

class AspectRatioFitter final : public Component {
public:
    enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    Mode mode = Mode::HeightControlsWidth;
    float aspectRatio = 1;  // width / height
};

// The node's RectTransform, added if it has none.
RectTransform& UiRect(Node& node);
// An Image on the node with its picture (or none, for a plain colour) and colour.
Image& AddImage(Node& node, std::shared_ptr<Sprite> sprite, Color color, bool raycastTarget);
// A new child that fills its parent.
Node& CreateStretchedChild(Node& parent, std::string name);
// A new child of a fixed size, its centre at offset from the anchor point of the parent.
Node& CreateAnchoredChild(Node& parent, std::string name, Vec2 size, Vec2 anchor, Vec2 offset = {});

// Lays out every RectTransform under each canvas for the screen size.
void LayoutCanvases(Node& root, Vec2 screenSize);
// Effective alpha of the canvas groups above and at a node.
float GroupAlpha(const Node& node);
bool GroupInteractable(const Node& node);
Canvas* CanvasOf(const Node& node);

}  // namespace td
