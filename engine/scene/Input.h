#pragma once
// Touches and mouse, turned into pointer events for the topmost target under the pointer, plus
// per-frame polling. Every finger is its own pointer, so a resting thumb never blocks another
// finger's drag or tap; a target held by one finger is not taken over by another.
#include <optional>
#include <vector>

#include "engine/scene/DrawList.h"

namespace td {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Back, L, T, F11, Other };

class InputRouter {
public:
    static constexpr float DragThresholdPixels = 10;

    explicit InputRouter(Node& root) : _root(root) {}
    void SetScreenSize(Vec2 size) { _screenSize = size; }
    Vec2 ScreenSize() const { return _screenSize; }

    void PointerDown(int id, Vec2 screen);
    void PointerMove(int id, Vec2 screen);
    void PointerUp(int id, Vec2 screen);
    void PointerCancel(int id);
    void KeyDown(Key key);
    void KeyUp(Key key);

    // Call once at the end of each frame: ended touches go, new ones become stationary.
    void EndFrame();

    const std::vector<Touch>& Touches() const { return _touches; }
    // The earliest finger still down, else one lifted this frame.
    std::optional<Touch> PrimaryTouch() const;
    bool KeyReleasedThisFrame(Key key) const;
    bool KeyHeld(Key key) const;

    // The pointer handler that a press at this point reaches, if any.
    PointerHandler* HitTest(Vec2 screen) const;

private:
    struct Pointer {
        PointerHandler* pressed = nullptr;
        std::weak_ptr<void> pressedLife;
        bool dragging = false;
        PointerEventData event;
    };
    Touch* Find(int id);
    Pointer* FindPointer(int id);
    bool HeldByAnother(const PointerHandler* handler, int id) const;
    // Ends the pointer's press: up, then end of drag or click; the pointer is gone afterwards.
    void Release(int id, bool canceled);

    Node& _root;
    Vec2 _screenSize{1280, 800};
    std::vector<Touch> _touches;
    std::vector<std::pair<int, Pointer>> _pointers;  // in press order
    std::vector<Key> _released, _held;
};

}  // namespace td
