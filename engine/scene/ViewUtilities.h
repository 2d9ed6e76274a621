#pragma once
// Small scene components used across the screens; none holds game state.
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Graphics.h"
#include "engine/scene/Input.h"
#include "engine/scene/Ui.h"

namespace td {

// Fits the sprite inside a box of scaleX × scaleY world units, keeping its proportions.
class ScalerForSprite final : public Component {
public:
    float scaleX = 4, scaleY = 4;
    void DoScale();
};

// Makes the sprite `scale` units wide (widthOrHeight 0) or high (1), or a blend between.
class SpriteScaler final : public Component {
public:
    float scale = 1, widthOrHeight = 0;
    void DoScale();
};

// Puts the menu's buttons into the tablet or the phone layout by the screen's aspect ratio.
class MainMenuButtonSize final : public Component {
public:
    static constexpr float TabletMaxAspect = 1.4f;
    Node* tablet = nullptr;
    Node* phone = nullptr;
    Node* buttons = nullptr;
    void Apply(float aspect);
};

// The first tap quits the application; later taps are not handled.
class ExitButton final : public Component {
public:
    void Bind(Button& button, std::function<void()> quit);

private:
    Subscription _click;
};

// The UI node's rectangle on screen while a tap on it would land; none while it is hidden, faded
// or switched off.
std::optional<Rect> TappableRect(const Node* node);

namespace SceneObjectExtensions {
inline std::string GetPath(const Node& current) { return current.GetPath(); }
}  // namespace SceneObjectExtensions

// Development aid: each release of T switches every text of the scene off.
class TextOff final : public Component {
public:
    void Poll(const InputRouter& input, Node& root);
};

}  // namespace td
