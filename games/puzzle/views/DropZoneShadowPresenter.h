#pragma once
// Shadows: the zone shows the element's silhouette (its picture drawn black, partly see-through),
// and when solved the picture itself, tinted for digits and shapes.
#include "content/AssetLoader.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/puzzle/ColoredElementLogic.h"
#include "games/puzzle/views/DropZonePresenterBase.h"

namespace td {

class DropZoneShadowPresenter final : public DropZonePresenterBase {
public:
    static constexpr Color ShadowColor{0, 0, 0, 190.0f / 255.0f};

    DropZoneShadowPresenter() { GameModeType = td::GameType::Shadows; }

    void Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, IAssetLoader<Sprite>& sprites,
              ColoredElementLogic& coloredElementLogic, Image& image, Tweener& tweener);

protected:
    void OnHide() override;
    void OnShow() override;
    void OnResolve() override;

private:
    void FadeTo(Color color);

    IAssetLoader<Sprite>* _sprites = nullptr;
    ColoredElementLogic* _colors = nullptr;
    Image* _image = nullptr;
    Tweener* _tweener = nullptr;
    Tween _fade;
    Subscription _load;
};

}  // namespace td
