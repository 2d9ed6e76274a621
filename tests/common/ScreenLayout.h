#pragma once
// Where UI nodes land on screen, for checks that a play area keeps clear of a screen's controls.
#include "engine/scene/DrawList.h"
#include "engine/scene/Ui.h"

namespace td::testing {

// A 4:3 and a 16:10 tablet, a phone on its side, a 5:4 monitor and a very wide one.
inline constexpr Vec2 ChildWindowSizes[] = {{1024, 768}, {1280, 800}, {2340, 1080}, {1280, 1024}, {2560, 1080}};

inline Rect OnScreen(const Node& node) {
    return ScreenRectOf(node.RequireComponent<RectTransform>(), *CanvasOf(node));
}

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

inline bool Inside(const Rect& r, Vec2 screen) {
    constexpr float slack = 0.5f;
    return r.x >= -slack && r.y >= -slack && r.x + r.w <= screen.x + slack && r.y + r.h <= screen.y + slack;
}

}  // namespace td::testing
