#pragma once
// Binds the scratch screen to the round and the game session: the screen shows only during a
// scratch game; each round's picture is loaded, fitted, covered and scratched; enough uncovered
// reveals it all and finishes the round.
#include <functional>
#include <memory>

#include "content/AssetLoader.h"
#include "core/GameModel.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Node.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/scratch/ScratchRoundModel.h"
#include "games/scratch/views/RawImageScratch.h"
#include "games/scratch/views/RectTransformResizer.h"

namespace td {

class ScratchRoundPresenter final : public Component {
public:
    // An element's large picture is this many times the size of its usual one.
    static constexpr int LargeScale = 2;
    static constexpr int BrushTexels = 5;  // across the brush, on the usual picture's mask

    // The screen's parts; all live as long as the presenter (they are built together).
    struct Views {
        Node* gameCanvas = nullptr;        // shown during scratch games only
        Image* rawImage = nullptr;         // the picture, hidden while it loads
        RawImageScratch* imageScratch = nullptr;
        RectTransformResizer* resizer = nullptr;
        Animator* animator = nullptr;      // plays "Blink" after a lift with too little uncovered
        Tweener* tweener = nullptr;        // optional: a little pop when the picture is revealed
        std::function<void()> praise;      // optional: a word of praise for the reveal
    };

    ~ScratchRoundPresenter() override;

    void Init(ScratchRoundModel& roundModel, IAssetLoader<Sprite>& assetLoader, GameModel& gameModel, Views views);

private:
    void ShowElement(const GameElementModelPtr& element);
    void StartRun(const std::shared_ptr<Sprite>& picture, int scale);
    void OnRevealed();

    ScratchRoundModel* _roundModel = nullptr;
    IAssetLoader<Sprite>* _assetLoader = nullptr;
    Views _views;
    Subscription _load;
    // Not tied to the presenter (see the destructor); a new picture ends the previous run, since
    // two runs would stamp the one mask.
    Subscription _run;
    Subscriptions _subscriptions;
};

}  // namespace td
