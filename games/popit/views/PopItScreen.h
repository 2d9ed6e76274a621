#pragma once
// Builds the pop-it screen under a UI canvas node and wires it to the game:
//
//   canvasNode (Canvas)
//     PopItScreen        backdrop; shown while the game is active (PopItScreenPresenter, PopItScreenControls)
//       Board3d          Scene3dView filling the screen
//         RectBoard      PopItBoardView, shown for "rect"
//         HexBoard       PopItBoardView, shown for "hexagon"
//       TiltArea         press and move to tilt the board; child "Knob"
//       TurnOver         Button: turns the shown board over; child "Icon"
//       Exit             home button, top left: PopItExitButton
#include <functional>
#include <optional>
#include <string_view>

#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "games/popit/PopItGame.h"
#include "games/popit/views/PopItBoardView.h"
#include "games/popit/views/PopItScreenControls.h"

namespace td {

struct PopItScreenDeps {
    FrameScheduler& scheduler;
    Tweener& tweener;
    PopItGame& game;
    const InputRouter& input;  // touches are polled from it every frame
    // Plays a named sound: PopitCues (pop, push back, turn). May be empty.
    std::function<void(std::string_view cue)> playCue = {};
};

struct PopItScreen {
    static constexpr float ExitSize = 120;  // canvas pixels
    static constexpr float TurnOverSize = 170;
    static constexpr float TiltSize = 250;
    static constexpr float TiltDegrees = 25;  // at the pad's edge

    Node* root = nullptr;
    Node* boardNode = nullptr;  // Board3d
    Scene3dView* view = nullptr;
    PopItBoardView* rectBoard = nullptr;
    PopItBoardView* hexBoard = nullptr;
    Node* tiltArea = nullptr;
    Node* turnOver = nullptr;
    Node* exit = nullptr;
    PopItScreenControls* controls = nullptr;
    PopItScreenPresenter* presenter = nullptr;

    // For an autoplayer; all positions are screen pixels as of the last layout (the last frame drawn).
    PopItBoardView* ShownBoard() const;
    size_t BubbleCount() const;  // of the shown board; 0 when none is
    // The middle of the bubble's face towards the child; nullopt when off screen or no board is shown.
    std::optional<Vec2> BubbleOnScreen(size_t index) const;
    // Pushed through from the front (it stands up on the back).
    bool IsBubblePushed(size_t index) const;
    // Can be pushed from the side facing the child now.
    bool IsBubblePushable(size_t index) const;
    Node* TurnOverButtonNode() const { return turnOver; }
    Rect TiltAreaRect() const;
    Node* ExitButtonNode() const { return exit; }
};

// The canvas node gets a Canvas (and a RectTransform) if it has none.
PopItScreen BuildPopItScreen(Node& canvasNode, const PopItScreenDeps& deps);

}  // namespace td
