/*
 * Drives one Image through the Shadows game: showing loads the element's picture and fades it in
 * as a dark shape, solving fades the same image to its tint, and hiding switches it off. The load
 * and the fade are kept as members so that a later mode change can cancel them.
 */
#include "games/puzzle/views/DropZoneShadowPresenter.h"

#include "engine/core/Log.h"
#include "games/puzzle/views/StandInPicture.h"

namespace td {

void DropZoneShadowPresenter::Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, IAssetLoader<Sprite>& sprites,
                                   ColoredElementLogic& coloredElementLogic, Image& image, Tweener& tweener) {
    _sprites = &sprites;
    _colors = &coloredElementLogic;
    _image = &image;
    _tweener = &tweener;
    // Comes last because it subscribes to the mode, and the hooks use the pointers set above.
    DropZonePresenterBase::Init(std::move(dropZoneModel), gameModel);
}

void DropZoneShadowPresenter::OnHide() {
    // Cancelled first, so a picture arriving late cannot switch the hidden image on again.
    _load.Dispose();
    _fade.Kill();
    _image->enabled = false;
    Model()->GameEllement.Set(nullptr);
}

void DropZoneShadowPresenter::OnShow() {
    const auto element = Model()->GameEllement.Value();
    if (!element) {
        Log::Warning("Shadows: zone {} shown without an element", Id());
        return;
    }
    _fade.Kill();
    _load = _sprites->LoadPrefabObservable(element->AssetBundleName(), element->Id())
                .Subscribe([this, key = element->Id()](const std::shared_ptr<Sprite>& sprite) {
                    if (!sprite) Log::Error("Shadows: no picture '{}' for a zone; a plain card stands in", key);
                    _image->sprite = sprite ? sprite : StandInPicture();
                    // Starts fully transparent, so the new picture never flashes in its own
                    // colours before the fade to ShadowColor.
                    _image->color = Color{0, 0, 0, 0};
                    _image->enabled = true;
                    FadeTo(ShadowColor);
                });
}

void DropZoneShadowPresenter::OnResolve() {
    // Without a tint the target is white, which leaves the picture's own colours unchanged.
    const auto& tint = _colors->Color().Value();
    FadeTo(tint ? *tint : Color::White());
}

void DropZoneShadowPresenter::FadeTo(Color color) {
    _fade.Kill();
    Image* image = _image;
    // The fade starts from the colour the image has now, so a zone solved halfway through its
    // fade-in carries on without a jump. The lambdas hold the image, and the link to its node's
    // lifetime ends the tween with it.
    _fade = _tweener->To([image] { return image->color; }, [image](Color c) { image->color = c; }, color, FadeDuration)
                .SetLink(image->GetNode().Lifetime());
}

}  // namespace td
