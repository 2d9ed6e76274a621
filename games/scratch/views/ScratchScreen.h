#pragma once
// Builds the scratch game's screen under a UI canvas node and wires its presenter:
//
//   canvasNode (Canvas)           shown during scratch games only (by the presenter)
//     ScratchScreen               full-screen sunny background; holds the presenter
//       PictureArea               centred, 10 % margins on every side
//         Frame                   the hint: Animator with "Idle" (loop) and "Blink" (a wobble)
//           Picture               Image + RawImageScratch + AspectRatioFitter + RectTransformResizer
//       Controls                  empty, on top: for the game's exit controls
#include "content/AssetLoader.h"
#include "core/GameModel.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweener.h"
#include "games/scratch/ScratchRoundModel.h"
#include "games/scratch/views/RawImageScratch.h"
#include "games/scratch/views/RectTransformResizer.h"
#include "games/scratch/views/ScratchInputService.h"
#include "games/scratch/views/ScratchRoundPresenter.h"

namespace td {

struct ScratchScreenDeps {
    FrameScheduler& scheduler;
    Tweener& tweener;
    IScratchInputService& input;
    SignalBus& signalBus;
    ScratchRoundModel& roundModel;
    GameModel& gameModel;
    IAssetLoader<Sprite>& sprites;
    std::function<void()> praise = {};  // speaks a word of praise when the picture is revealed
};

struct ScratchScreen {
    Node* root = nullptr;      // the ScratchScreen panel
    Node* effects = nullptr;   // "Effects": the win's balloons, over the picture and under the controls
    Node* controls = nullptr;  // "Controls"
    Node* pictureArea = nullptr;
    Node* frame = nullptr;
    Node* picture = nullptr;
    Image* image = nullptr;
    RawImageScratch* scratch = nullptr;
    RectTransformResizer* resizer = nullptr;
    Animator* hint = nullptr;
    ScratchRoundPresenter* presenter = nullptr;
};

// The canvas node gets a Canvas if it has none; it starts hidden until a scratch game's event.
ScratchScreen BuildScratchScreen(Node& canvasNode, const ScratchScreenDeps& deps);

}  // namespace td
