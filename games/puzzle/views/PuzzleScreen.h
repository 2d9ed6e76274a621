#pragma once
// Builds the drag-and-drop games' screen under a UI canvas node and wires all its presenters:
//
//   canvasNode (Canvas)        hidden until a game is started through the GamePresenter
//     PuzzleScreen             GamePresenter, RoundPresenter, BreakGameButton
//       Background             a soft sky-to-meadow gradient
//       Board
//         Zone0..Zone3         left column (Side Left): 0 top, 1 bottom; right column (Side Right): 2, 3.
//                              Each: a pad, "Shadow" (the Shadows image), "Pieces" (the feed root),
//                              one presenter of each game type on one DropZoneModel, the solved effect
//         ElementStart         between the columns near the bottom
//           DraggableElement   DraggableElementPresenter; child "Image"
//       Effects                WinDemonstrator: balloons and star bursts
//       ExitControls           the home button (three taps), its hint, the back key's exit
#include <array>
#include <memory>

#include "content/AssetLoader.h"
#include "core/GameModel.h"
#include "engine/assets/ScenePiece.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "games/puzzle/ColoredElementLogic.h"
#include "games/puzzle/PuzzleGameRoundModel.h"
#include "games/puzzle/views/BreakGameButton.h"
#include "games/puzzle/views/DraggableElementPresenter.h"
#include "games/puzzle/views/DropZonePiecePresenters.h"
#include "games/puzzle/views/DropZoneShadowPresenter.h"
#include "games/puzzle/views/DropZoneSolvedEffect.h"
#include "games/puzzle/views/GameExitControls.h"
#include "games/puzzle/views/GamePresenter.h"
#include "games/puzzle/views/RoundPresenter.h"
#include "games/puzzle/views/StarBurst.h"
#include "games/puzzle/views/WinDemonstrator.h"

namespace td {

struct PuzzleScreenDeps {
    FrameScheduler& scheduler;
    Tweener& tweener;
    const InputRouter& input;
    SignalBus& signalBus;
    GameModel& gameModel;
    PuzzleGameRoundModel& roundModel;
    DraggableElementModel& draggableElementModel;
    DropZoneModelFactory& dropZoneModelFactory;
    ColoredElementLogic& coloredElementLogic;
    IBackButtonService& backButtonService;
    IAssetLoader<Sprite>& sprites;
    IAssetLoader<ScenePiece>& pieces;
    // The pictures a loaded piece names (a loaded piece has them ready), e.g. FileAssetStore::CachedSprites().
    SpriteLookup pieceSprites;
    // The world whose camera the balloons are seen through (FindCamera here, else in the whole scene).
    Node& worldRoot;
    const Localization* localization = nullptr;
};

struct PuzzleScreen {
    static constexpr size_t ZoneCount = 4;
    static constexpr float ZoneSize = 260;
    static constexpr float ElementSize = 200;
    // The board behind the zones, top to bottom, and each zone's pad over it: the plain digits and
    // shapes of a Halves zone must read on these.
    static constexpr Color SkyTop{0.74f, 0.9f, 0.98f, 1};
    static constexpr Color MeadowBottom{0.83f, 0.95f, 0.74f, 1};
    static constexpr Color PadColor{1, 1, 1, 0.38f};

    struct Zone {
        Node* node = nullptr;
        DropZoneModelPtr model;
        DropZoneSideType side = DropZoneSideType::Left;
        DropZoneShadowPresenter* shadows = nullptr;
        DropZonePresenterHalves* halves = nullptr;
        DropZoneFeedPresenter* feed = nullptr;
        DropZoneHousesPresenter* houses = nullptr;
        Image* shadowImage = nullptr;
        Node* feedRoot = nullptr;
    };

    Node* root = nullptr;
    Node* board = nullptr;
    std::array<Zone, ZoneCount> zones;
    Node* elementStart = nullptr;
    Node* draggable = nullptr;
    Image* draggableImage = nullptr;
    DraggableElementPresenter* draggablePresenter = nullptr;
    Node* effects = nullptr;
    GameExitControls* exitControls = nullptr;
    RoundPresenter* roundPresenter = nullptr;
    BreakGameButton* breakGameButton = nullptr;
    WinDemonstrator* winDemonstrator = nullptr;
    GamePresenter* gamePresenter = nullptr;
    std::shared_ptr<StarBurstMaker> stars;

    // For an autoplayer: the nodes to find on screen with ScreenRectOf.
    Node* DraggableNode() const { return draggable; }
    Node* ExitButtonNode() const { return exitControls ? &exitControls->StopButtonNode() : nullptr; }
};

// The canvas node gets a Canvas and a RectTransform if it has none; it starts hidden.
PuzzleScreen BuildPuzzleScreen(Node& canvasNode, const PuzzleScreenDeps& deps);

}  // namespace td
