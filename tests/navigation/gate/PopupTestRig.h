#pragma once
// The popups' test rig: a canvas with a popup layer, the view manager, the back key and a real
// input router, as the menu has them.
#include <gtest/gtest.h>

#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"
#include "navigation/gate/ParentalGatesModel.h"
#include "tests/navigation/gate/GateTestSupport.h"

namespace td::testing {

// A back-button handler under the popups, standing for the menu.
struct CountingBackHandler final : IBackButtonHandler {
    void OnBackButtonPressed() override { ++presses; }
    int presses = 0;
};

// A 1280 × 800 canvas with a popup layer, the view manager, the back key and a real input router.
struct PopupRig {
    static constexpr Vec2 ScreenSize{960, 600};
    static constexpr double Frame = 1.0 / 60.0;

    PopupRig() {
        canvasNode.AddComponent<Canvas>();
        UiRect(canvasNode);
        UiRect(popups).StretchToParent();
        router.SetScreenSize(ScreenSize);
        backButtons.Register(menu);
    }

    // Past every fade.
    void Settle() { clock.Advance(ViewManager::FadeSeconds + 0.05); }

    // A finger down and up on the middle of the node, as a parent taps; the tap must reach the node.
    void Tap(Node& node) {
        LayoutCanvases(root, ScreenSize);
        const Rect r = node.RequireComponent<RectTransform>().rect;
        const Vec2 at = r.Center() * canvasNode.RequireComponent<Canvas>().scaleFactor;
        ASSERT_EQ(router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.GetPath();
        router.PointerDown(1, at);
        router.PointerUp(1, at);
        router.EndFrame();
        clock.Tick(Frame);
    }
    // A finger held still on the middle of the node for `seconds`, frame by frame, then lifted.
    void Hold(Node& node, double seconds) {
        const Vec2 at = CentreOf(node);
        router.PointerDown(1, at);
        for (double held = 0; held < seconds - 1e-9; held += Frame) {
            router.EndFrame();
            clock.Tick(Frame);
        }
        router.PointerUp(1, at);
        router.EndFrame();
        clock.Tick(Frame);
    }
    // Long enough for the gate to take the answer.
    void HoldAnswer(Node& node) { Hold(node, ParentalGatesModel::HoldSeconds + 0.1); }
    Vec2 CentreOf(Node& node) {
        LayoutCanvases(root, ScreenSize);
        return node.RequireComponent<RectTransform>().rect.Center() * canvasNode.RequireComponent<Canvas>().scaleFactor;
    }
    void PressBack() { backKey.Click(); }
    // The gate on this rig's clock, its lock measured on the same virtual time.
    ParentalGateOptions GateOptions(IPreferences* preferences = nullptr) {
        return {&clock, preferences, [this] { return clock.NowMicros() / 1000; }};
    }

    FrameScheduler clock;
    Tweener tweener{clock};
    ViewManager views{tweener};
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};
    CountingBackHandler menu;
    RecordingAnalytics analytics;
    Node root{"Root"};
    Node& canvasNode = root.CreateChild("Canvas");
    Node& popups = canvasNode.CreateChild("Popups");
    InputRouter router{root};
};

}  // namespace td::testing
