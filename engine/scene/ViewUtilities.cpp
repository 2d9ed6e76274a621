/*
 * Small view helpers: two fit a sprite by setting its node's local scale, one moves the menu
 * buttons between two layouts, and the rest handle quitting, hiding texts and finding where a node
 * can be tapped. They share no state. Each reads the nodes or input it is given at the moment of
 * the call, so a caller must call again after a sprite, an aspect ratio or a layout changes.
 */
#include "engine/scene/ViewUtilities.h"

#include "engine/core/Log.h"
#include "engine/scene/DrawList.h"

namespace td {

void ScalerForSprite::DoScale() {
    auto* renderer = GetNode().GetComponent<SpriteRenderer>();
    if (!renderer || !renderer->sprite) return;
    Vec2 size = renderer->sprite->SizeInUnits();
    if (size.x <= 0 || size.y <= 0) return;
    float a = size.x / size.y;
    // The wider side decides. An 8 x 2 sprite in a 4 x 4 box has a = 4 > 1, so it becomes 4 x 1
    // and both scale factors are 0.5.
    Vec2 fitted = a > scaleX / scaleY ? Vec2{scaleX, scaleX / a} : Vec2{a * scaleY, scaleY};
    GetNode().SetLocalScale({fitted.x / size.x, fitted.y / size.y});
}

void SpriteScaler::DoScale() {
    auto* renderer = GetNode().GetComponent<SpriteRenderer>();
    if (!renderer || !renderer->sprite) return;
    Vec2 size = renderer->sprite->SizeInUnits();
    if (size.x <= 0 || size.y <= 0) return;
    float t = widthOrHeight;
    // Blends the two scale factors, not the sizes: a 2 x 4 sprite with scale 1 and t = 0.5 gets
    // 0.5/4 + 0.5/2 = 0.375.
    float s = scale * (t / size.y + (1 - t) / size.x);
    GetNode().SetLocalScale({s, s});
}

void MainMenuButtonSize::Apply(float aspect) {
    TD_ASSERT(tablet && phone && buttons, "MainMenuButtonSize needs its tablet, phone and buttons nodes");
    // The limit itself counts as tablet: 4:3 (1.33) goes there, 16:9 (1.78) to phone.
    Node* target = aspect <= TabletMaxAspect ? tablet : phone;
    if (buttons->Parent() != target) {
        auto detached = buttons->DetachFromParent();
        target->AddChild(std::move(detached));
    }
    auto& rt = buttons->RequireComponent<RectTransform>();
    // Runs even when the parent stayed the same, so each call resets the stretch.
    rt.StretchToParent();
    Log::Info("Aspect Ratio: {}", aspect);
    Log::Info("Anchored anchoredPosition=({}, {})", rt.anchoredPosition.x, rt.anchoredPosition.y);
    Log::Info("Anchored anchorMax=({}, {})", rt.anchorMax.x, rt.anchorMax.y);
    Log::Info("Anchored anchorMin=({}, {})", rt.anchorMin.x, rt.anchorMin.y);
}

void ExitButton::Bind(Button& button, std::function<void()> quit) {
    _click = button.onClick.Subscribe([this, quit = std::move(quit)] {
        _click.Dispose();  // later taps are not handled
        Log::Info("Trying exiting the application...");
        quit();
    });
}

void TextOff::Poll(const InputRouter& input, Node& root) {
    if (!input.KeyReleasedThisFrame(Key::T)) return;
    for (auto* text : root.GetComponentsInChildren<Text>()) text->enabled = false;
}

std::optional<Rect> TappableRect(const Node* constNode) {
    // Reading a node's group and rectangle changes nothing; the scene's helpers just take it mutable.
    auto* node = const_cast<Node*>(constNode);
    if (!node || !node->ActiveInHierarchy() || !GroupInteractable(*node) || GroupAlpha(*node) < 0.99f) return std::nullopt;
    auto* rt = node->GetComponent<RectTransform>();
    auto* canvas = CanvasOf(*node);
    if (!rt || !canvas) return std::nullopt;
    // A node without a Button passes; a Button only adds its own condition.
    if (auto* button = node->GetComponent<Button>(); button && !button->Interactable()) return std::nullopt;
    Rect r = ScreenRectOf(*rt, *canvas);
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

}  // namespace td
