#pragma once
// The whole pop-it screen over a real game and a real input router, on a virtual clock. Frames
// run as the engine runs them: the clock ticks, then the touches of that frame are retired, then
// the next events arrive.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/ObservableValue.h"
#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "games/popit/views/PopItScreen.h"
#include "tests/common/GameSignalBus.h"

namespace td::testing {

inline constexpr Vec2 PopItScreenSize{1280, 800};
inline constexpr double PopItFrame = 1.0 / 60.0;

struct PopItScreenRig {
    FrameScheduler Clock;
    Tweener Tweens{Clock};
    ObservableValue<bool> MusicOn{true};
    DeclaredSignalBus Bus;
    PopItGame Game{MusicOn, Bus};
    std::vector<std::string> Cues;
    Node Root{"Root"};
    Node& CanvasNode = Root.CreateChild("Canvas");
    InputRouter Router{Root};
    PopItScreen Screen = BuildPopItScreen(
        CanvasNode, {Clock, Tweens, Game, Router, [this](std::string_view cue) { Cues.emplace_back(cue); }});

    explicit PopItScreenRig(Vec2 screenSize = PopItScreenSize) : Size(screenSize) {
        Router.SetScreenSize(screenSize);
        Layout();
    }

    Vec2 Size;

    // What the renderer does each frame before anything reads screen positions.
    void Layout() { LayoutCanvases(Root, Size); }
    void Start(std::string_view type) {
        Game.StartGame(std::string(type));
        Layout();
    }
    void Frame() {
        Clock.Tick(PopItFrame);
        Router.EndFrame();
        Layout();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Down, a frame, up, a frame: how a child taps.
    void Tap(Vec2 at, int finger = 1) {
        Router.PointerDown(finger, at);
        Frame();
        Router.PointerUp(finger, at);
        Frame();
    }
    // Down at from, `steps` moves to to, one a frame, then up.
    void Slide(Vec2 from, Vec2 to, int steps, int finger = 1) {
        Router.PointerDown(finger, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Router.PointerMove(finger, Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        Router.PointerUp(finger, to);
        Frame();
    }
    Vec2 CentreOf(const Node& node) const { return ScreenRectOfNode(node).Center(); }
    Vec2 Bubble(size_t index) const {
        auto at = Screen.BubbleOnScreen(index);
        TD_ASSERT(at.has_value(), "the bubble is not on screen");
        return *at;
    }
    PopItBoardView& Board() const {
        TD_ASSERT(Screen.ShownBoard() != nullptr, "start a game first");
        return *Screen.ShownBoard();
    }
    std::vector<size_t> Pushed() const {
        std::vector<size_t> pushed;
        for (size_t i = 0; i < Screen.BubbleCount(); ++i)
            if (Screen.IsBubblePushed(i)) pushed.push_back(i);
        return pushed;
    }
    int CueCount(std::string_view cue) const {
        int n = 0;
        for (const auto& c : Cues) n += c == cue;
        return n;
    }
};

}  // namespace td::testing
