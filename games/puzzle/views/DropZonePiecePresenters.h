#pragma once
// The zone views built from scene pieces: Feed (the food and the animal's silhouette, then the
// animal fed), Houses (the house, then the dinosaur at its door) and Halves (one half and the
// silhouette of the whole, then the whole picture). Their children are looked up by name.
#include "content/AssetLoader.h"
#include "engine/assets/ScenePiece.h"
#include "games/puzzle/PuzzleGameRoundModel.h"
#include "games/puzzle/views/DropZonePresenterBase.h"

namespace td {

// What the three share: the piece loader, the lookup of the pictures a loaded piece names, the
// feed root the pieces go under, and the fades.
class DropZonePiecePresenterBase : public DropZonePresenterBase {
public:
    static constexpr float SilhouetteAlpha = 180.0f / 255.0f;

    struct Scene {
        IAssetLoader<ScenePiece>* pieces = nullptr;
        SpriteLookup sprites;
        Node* feedRoot = nullptr;
        FrameScheduler* scheduler = nullptr;
    };

    Node* FeedRoot() const { return _scene.feedRoot; }

protected:
    void InitPieces(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene);
    // Loads the piece and hands its new instance under the feed root to `placed`; the previous
    // pending load (and fade) is dropped.
    void LoadPiece(const std::string& bundle, const std::string& key, std::function<void(Node&)> placed);
    void Fade(std::weak_ptr<void> link, std::function<void(float)> apply);
    // The view hidden, the zone emptied, its pieces gone (all, or only the first).
    void HideView(bool firstChildOnly);

    Scene _scene;

private:
    Subscription _load;
    Subscription _fade;
};

class DropZoneFeedPresenter final : public DropZonePiecePresenterBase {
public:
    DropZoneFeedPresenter() { GameModeType = td::GameType::Feed; }
    void Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene);

protected:
    void OnHide() override;
    void OnShow() override;
    void OnResolve() override;
};

class DropZoneHousesPresenter final : public DropZonePiecePresenterBase {
public:
    DropZoneHousesPresenter() { GameModeType = td::GameType::Houses; }
    void Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, PuzzleGameRoundModel& roundModel, Scene scene);
    const GameElementModelPtr& CurrentMainElement() const { return _mainElement; }

protected:
    void OnHide() override;
    void OnShow() override;
    void OnResolve() override;

private:
    GameElementModelPtr _mainElement;
    bool _followingRounds = false;
    Subscriptions _subscriptions;
};

class DropZonePresenterHalves final : public DropZonePiecePresenterBase {
public:
    DropZonePresenterHalves() { GameModeType = td::GameType::Halves; }
    void Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene);

protected:
    void OnHide() override;
    void OnShow() override;
    void OnResolve() override;
};

}  // namespace td
