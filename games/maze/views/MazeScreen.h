#pragma once
// Builds the maze screen and wires all its presenters. Both parts are shown only while the maze
// game is active.
//
//   worldRoot
//     MazeScreen            MazeScreenState (the physics world), MazeGamePresenter, MazeEventsHook
//       MazeCamera          orthographic size 5 (10 units high), more where the level would reach under
//                           the home button; its background is the level's colour
//       Levels              MazeLevelLoader; the level is built here as "Level" (see MazeLevelView.h)
//       Player              MazePlayer; children "Sprite" (the character) and "Touch" (invisible target)
//       Basket              BasketGame, Basket, BasketMoving
//   canvasNode (Canvas)
//     MazeUi
//       Exit                MazeExitButton (top left)
//       ScorePanel          BasketScorePanel, child "Text"
//       ResultPopup         MazeBasketResultPopup; "Card/Score", "Card/Close"
#include <functional>
#include <memory>
#include <string>

#include "content/AssetLoader.h"
#include "engine/assets/AssetManifest.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"
#include "games/maze/BasketModel.h"
#include "games/maze/MazeGame.h"
#include "games/maze/views/BasketViews.h"
#include "games/maze/views/MazeControls.h"
#include "games/maze/views/MazeLevelLoader.h"
#include "games/maze/views/MazePlayer.h"

namespace td {

struct MazeScreenDeps {
    FrameScheduler& scheduler;
    Tweener& tweener;
    const InputRouter& input;  // its screen size turns pointers into world points
    ViewManager& views;        // the results popup registers here
    IRandom& random;
    const MazeGame& game;
    BasketModel& basketModel;
    const IAssetLoader<Sprite>& sprites;
    const IAssetLoader<TextAsset>& levels;  // the level files, keyed by round id
    std::function<void(const std::string& cue)> playSound = {};
    std::function<void(const std::string& text)> speak = {};  // empty: logged as what would be said
    std::function<void()> mazeStarted = {};
    std::function<void()> mazeStopped = {};
};

// Owns what the screen's parts share; lives on the screen's world node.
class MazeScreenState final : public Component {
public:
    MazeScreenState(const MazeScreenDeps& deps);
    PhysicsWorld physics;
    MazeViewServices services;

private:
    Subscription _physicsRun;
};

struct MazeScreen {
    static constexpr float CameraSize = 5;
    static constexpr float BasketY = -3.9f;
    static constexpr float BasketWidth = 2.2f;
    static constexpr float ExitButtonSize = 130;  // canvas pixels

    Node* worldNode = nullptr;
    Node* uiNode = nullptr;
    MazeScreenState* state = nullptr;
    Camera* camera = nullptr;
    MazeLevelLoader* loader = nullptr;
    MazePlayer* player = nullptr;
    Node* basket = nullptr;
    BasketMoving* basketMoving = nullptr;
    BasketScorePanel* scorePanel = nullptr;
    MazeBasketResultPopup* popup = nullptr;
    MazeExitButton* exitButton = nullptr;
    Node* exitButtonNode = nullptr;
    MazeGamePresenter* presenter = nullptr;
    MazeEventsHook* events = nullptr;

    // For an autoplayer.
    Node* PlayerNode() const { return player ? &player->GetNode() : nullptr; }
    PhysicsBody* PlayerBody() const { return player ? &player->Body() : nullptr; }
    // The level on screen (its solution path is in world units), or null.
    const MazeLevel* CurrentLevel() const;
    MazeLevelRoot* CurrentMaze() const { return loader ? loader->CurrentMaze() : nullptr; }
    ParticleView* Sparks() const;
    Node* PopupCloseButton() const { return popup && popup->close ? &popup->close->GetNode() : nullptr; }
    Node* ExitButtonNode() const { return exitButtonNode; }
    Camera* WorldCamera() const { return camera; }
    PhysicsWorld* Physics() const { return state ? &state->physics : nullptr; }
};

// canvasNode gets a Canvas and a RectTransform if it has none.
MazeScreen BuildMazeScreen(Node& worldRoot, Node& canvasNode, const MazeScreenDeps& deps);

}  // namespace td
