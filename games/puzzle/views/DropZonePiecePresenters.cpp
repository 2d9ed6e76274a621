/*
 * Fills a drop zone with a loaded piece and plays its showing, solving and hiding for three kinds
 * of zone: food, houses and halves. The shared base loads the piece under the feed root, fills in
 * missing pictures and holds the current load and fade. On that base, OnShow picks the asset by
 * the zone's element and prepares the piece's named images, OnResolve brings in the solved look,
 * and OnHide empties the zone. Images are looked up by name, and an absent one travels on as a
 * null pointer that the colour and enable helpers ignore.
 */
#include "games/puzzle/views/DropZonePiecePresenters.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Ui.h"
#include "games/puzzle/views/BoardGeometry.h"
#include "games/puzzle/views/StandInPicture.h"

namespace td {

namespace {

constexpr Color Clear{1, 1, 1, 0};

// A named image of a piece; a missing one is warned about and left out.
Image* Need(Node& root, std::string_view name, const std::string& piece) {
    Image* image = FindImage(root, name);
    if (!image) Log::Warning("Zones: piece '{}' has no image '{}'", piece, name);
    return image;
}

// Null is accepted so that a piece lacking one image can still show the others.
void SetColor(Image* image, Color color) {
    if (image) image->color = color;
}

void Enable(Image* image, bool on) {
    if (image) image->enabled = on;
}

}  // namespace

// --- shared ---

void DropZonePiecePresenterBase::InitPieces(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene) {
    TD_ASSERT(scene.pieces && scene.feedRoot && scene.scheduler, "a piece zone needs its loader, feed root and clock");
    // Stored before the base Init, so that a show or hide set off from there finds the loader and
    // feed root in place.
    _scene = std::move(scene);
    DropZonePresenterBase::Init(std::move(dropZoneModel), gameModel);
}

void DropZonePiecePresenterBase::LoadPiece(const std::string& bundle, const std::string& key,
                                           std::function<void(Node&)> placed) {
    // A fade still running belongs to the earlier look and must not go on while the new piece
    // loads.
    _fade.Dispose();
    _load = _scene.pieces->LoadPrefabObservable(bundle, key)
                .Subscribe([this, key, placed = std::move(placed)](const std::shared_ptr<ScenePiece>& piece) {
                    if (!piece) {
                        // `placed` is not called here, so a zone being shown does not get its feed
                        // root activated by this load.
                        Log::Error("Zones: no scene piece '{}'", key);
                        return;
                    }
                    Node& placedPiece = piece->Instantiate(*_scene.feedRoot, _scene.sprites);
                    if (int missing = FillMissingPictures(placedPiece))
                        Log::Error("Zones: {} pictures of '{}' are missing; plain cards stand in", missing, key);
                    placed(placedPiece);
                });
}

// The link should be the lifetime of the piece whose images `apply` captures as raw pointers.
void DropZonePiecePresenterBase::Fade(std::weak_ptr<void> link, std::function<void(float)> apply) {
    _fade = RunFrameFade(*_scene.scheduler, FadeDuration, std::move(link), std::move(apply));
}

// The load and the fade are stopped first so that neither can touch the zone once it is emptied.
// Clearing the element makes a later OnShow return early until a new one is set.
void DropZonePiecePresenterBase::HideView(bool firstChildOnly) {
    _load.Dispose();
    _fade.Dispose();
    _scene.feedRoot->SetActive(false);
    Model()->GameEllement.Set(nullptr);
    if (firstChildOnly) DestroyFirstChild(*_scene.feedRoot);
    else DestroyChildren(*_scene.feedRoot);
}

// --- Feed ---

void DropZoneFeedPresenter::Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene) {
    InitPieces(std::move(dropZoneModel), gameModel, std::move(scene));
}

void DropZoneFeedPresenter::OnHide() { HideView(true); }

void DropZoneFeedPresenter::OnShow() {
    const auto element = Model()->GameEllement.Value();
    if (!element) return;
    const std::string key = GameElementExtensions::GetFoodPrefabAssetName(*element);
    LoadPiece(element->AssetBundleName(), key, [this, key](Node& piece) {
        AddPieceFlippers(piece).Flip(Side);
        Image* full = Need(piece, "Full", key);
        // Without a "Full" image the search starts at the piece itself, so "Shadow" and "Solved"
        // can still be found.
        Node* fullNode = full ? &full->GetNode() : &piece;
        Image* shadow = Need(*fullNode, "Shadow", key);
        Image* solved = Need(*fullNode, "Solved", key);
        // The silhouette is the solved picture's own shape, tinted black by the fade below.
        if (shadow && solved) shadow->sprite = solved->sprite;
        if (full) full->GetNode().SetLocalRotation(0);
        for (Image* image : {full, shadow}) {
            SetColor(image, Clear);
            Enable(image, true);
        }
        // Stays off until OnResolve enables it.
        Enable(solved, false);
        _scene.feedRoot->SetActive(true);
        Fade(piece.Lifetime(), [full, shadow](float f) {
            SetColor(full, {1, 1, 1, f});
            // The silhouette stops at SilhouetteAlpha, so halfway through the fade it has half of
            // that while the picture has 0.5.
            SetColor(shadow, {0, 0, 0, f * SilhouetteAlpha});
        });
    });
}

void DropZoneFeedPresenter::OnResolve() {
    if (_scene.feedRoot->ChildCount() == 0) return;  // its piece never came
    Node& piece = _scene.feedRoot->Child(0);
    Image* full = FindImage(piece, "Full");
    // The same fallback as in OnShow, so the same images are found; a missing one was already
    // warned about there.
    Node& fullNode = full ? full->GetNode() : piece;
    Image* shadow = FindImage(fullNode, "Shadow");
    Image* solved = FindImage(fullNode, "Solved");
    Enable(solved, true);
    SetColor(solved, Clear);
    // A crossfade: at f 0.25 the solved picture has alpha 0.25 and the shadow 0.75.
    Fade(piece.Lifetime(), [shadow, solved](float f) {
        SetColor(solved, {1, 1, 1, f});
        SetColor(shadow, {1, 1, 1, 1 - f});
    });
}

// --- Houses ---

void DropZoneHousesPresenter::Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel,
                                   PuzzleGameRoundModel& roundModel, Scene scene) {
    // Both subscriptions come before InitPieces, so events raised during it are not missed.
    // Selections made before the first RoundStarted are ignored.
    _subscriptions += gameModel.GameEventsObservable().Subscribe([this](const GameEventArgs& e) {
        if (e.EventType == GameEventType::RoundStarted) _followingRounds = true;
    });
    _subscriptions += roundModel.RoundEventObservable().Subscribe([this](const RoundEventArgs& e) {
        // The first item is the main element; an empty list leaves the previous one in place.
        if (_followingRounds && e.EventType == RoundEventType::MainEllementSelected && !e.RoundItems.empty())
            _mainElement = e.RoundItems.front();
    });
    InitPieces(std::move(dropZoneModel), gameModel, std::move(scene));
}

void DropZoneHousesPresenter::OnHide() { HideView(false); }

void DropZoneHousesPresenter::OnShow() {
    const auto element = Model()->GameEllement.Value();
    if (!element) return;
    const std::string key = GameElementExtensions::GetHousePrefabAssetName(*element);
    LoadPiece(element->AssetBundleName(), key, [this, key](Node& piece) {
        AddPieceFlippers(piece).Flip(Side);
        Image* house = Need(piece, "House", key);
        // "Solved" is looked for inside the house, so a missing house brings one warning and not
        // two.
        Image* solved = house ? Need(house->GetNode(), "Solved", key) : nullptr;
        if (house) {
            house->GetNode().SetLocalRotation(0);
            house->color = Clear;
            house->enabled = true;
        }
        Enable(solved, false);
        _scene.feedRoot->SetActive(true);
        Fade(piece.Lifetime(), [house](float f) { SetColor(house, {1, 1, 1, f}); });
    });
}

void DropZoneHousesPresenter::OnResolve() {
    // The dinosaur just brought home (not the zone's own one) now stands at the door.
    DestroyChildren(*_scene.feedRoot);
    if (!_mainElement) {
        // The old house is already gone by now, so the zone stays empty in this case.
        Log::Warning("Houses: zone {} solved with no main element known", Id());
        return;
    }
    const std::string key = GameElementExtensions::GetHousePrefabAssetName(*_mainElement);
    // Unlike in OnShow, nothing is faded or switched off: apart from the flip, the piece appears
    // with its images as loaded.
    LoadPiece(_mainElement->AssetBundleName(), key, [this](Node& piece) { AddPieceFlippers(piece).Flip(Side); });
}

// --- Halves ---

void DropZonePresenterHalves::Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel, Scene scene) {
    InitPieces(std::move(dropZoneModel), gameModel, std::move(scene));
}

void DropZonePresenterHalves::OnHide() { HideView(false); }

void DropZonePresenterHalves::OnShow() {
    const auto element = Model()->GameEllement.Value();
    if (!element) return;
    const std::string key = GameElementExtensions::GetHalfPrefabAssetName(*element);
    // Read now and captured, so the half shown belongs to this request even if the model changes
    // while the piece loads.
    const HalfElementActiveSide side = Model()->HalfSide;
    LoadPiece(element->AssetBundleName(), key, [this, key, side](Node& piece) {
        Image* shadow = Need(piece, "Shadow", key);
        Image* full = Need(piece, "Full", key);
        Image* left = Need(piece, "Half_L", key);
        Image* right = Need(piece, "Half_R", key);
        // The half matching the side is enabled; a side that is neither Left nor Right leaves both
        // off.
        Enable(left, side == HalfElementActiveSide::Left);
        Enable(right, side == HalfElementActiveSide::Right);
        // The silhouette has the shape of the whole picture, so the missing half shows as a dark
        // outline beside the given one.
        if (shadow && full) shadow->sprite = full->sprite;
        for (Image* image : {left, right, shadow}) SetColor(image, Clear);
        Enable(shadow, true);
        // The whole picture waits, unseen, for the resolve.
        Enable(full, false);
        SetColor(full, Clear);
        _scene.feedRoot->SetActive(true);
        Fade(piece.Lifetime(), [shadow, left, right](float f) {
            SetColor(shadow, {0, 0, 0, f * SilhouetteAlpha});
            // Both halves get the colour, but the one disabled above stays unseen.
            SetColor(left, {1, 1, 1, f});
            SetColor(right, {1, 1, 1, f});
        });
    });
}

void DropZonePresenterHalves::OnResolve() {
    // The piece failed to load or has not arrived yet, so there is nothing to fade.
    if (_scene.feedRoot->ChildCount() == 0) return;
    Node& piece = _scene.feedRoot->Child(0);
    Image* shadow = FindImage(piece, "Shadow");
    Image* full = FindImage(piece, "Full");
    Image* left = FindImage(piece, "Half_L");
    Image* right = FindImage(piece, "Half_R");
    Enable(full, true);
    // The full picture fades in while the silhouette and the halves fade out; at f 1 only the full
    // one remains visible.
    Fade(piece.Lifetime(), [shadow, full, left, right](float f) {
        SetColor(full, {1, 1, 1, f});
        for (Image* image : {shadow, left, right}) SetColor(image, {1, 1, 1, 1 - f});
    });
}

}  // namespace td
