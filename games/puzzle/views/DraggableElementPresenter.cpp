/*
 * Moves the element under the finger and reports the zones it enters. Pointer events only set the
 * model's Dragged flag or the anchored position; the flag's subscription starts or stops the trip
 * home, and while the flag is set a check on each frame compares the element's rectangle with the
 * registered areas. The model's show and hide commands load, fade in and remove the picture. Init
 * has to run before the touch entry points are used, since they rely on the model and scene it
 * stores.
 */
#include "games/puzzle/views/DraggableElementPresenter.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "games/puzzle/views/BoardGeometry.h"
#include "games/puzzle/views/DropZonePresenterBase.h"
#include "games/puzzle/views/StandInPicture.h"

namespace td {

void DraggableElementPresenter::Init(DraggableElementModel& model, IAssetLoader<Sprite>& spriteProvider,
                                     SignalBus& signalBus, ColoredElementLogic& coloredElementLogic, Scene scene) {
    TD_ASSERT(scene.canvasToCalc && scene.image && scene.scheduler && scene.tweener,
              "the draggable element needs its canvas, image, scheduler and tweener");
    TD_ASSERT(GetNode().GetComponent<RectTransform>() != nullptr, "the draggable element is a UI node");
    _model = &model;
    _sprites = &spriteProvider;
    _colors = &coloredElementLogic;
    _scene = scene;

    auto* handler = GetNode().GetComponent<PointerHandler>();
    // A handler already on the node is reused, and its five callbacks are replaced.
    if (!handler) handler = &GetNode().AddComponent<PointerHandler>();
    handler->onPointerDown = [this](const PointerEventData& d) { OnPointerDown(d); };
    handler->onBeginDrag = [this](const PointerEventData& d) { OnBeginDrag(d); };
    handler->onDrag = [this](const PointerEventData& d) { OnDrag(d); };
    handler->onEndDrag = [this](const PointerEventData& d) { OnEndDrag(d); };
    handler->onPointerUp = [this](const PointerEventData& d) { OnPointerUp(d); };

    _subscriptions += _model->Dragged.Subscribe([this](bool dragged) {
        if (dragged) {
            // Caught on its way home: the zone it is leaving was judged already.
            _move.Kill();
            MarkOverlaps();
            return;
        }
        // Home again: what it overlapped while dragged no longer counts.
        for (auto& area : _areas) area.overlapping = false;
        MoveToStart(ReturnSeconds);
    });
    _subscriptions += _model->ShowCommand.Subscribe([this](const std::string& key) { Show(key); });
    _subscriptions += _model->HideCommand.Subscribe([this] { Hide(); });
    // Goes through the model's command instead of calling Hide, so other subscribers of
    // HideCommand hear it too.
    _subscriptions += signalBus.Subscribe<CorrectAnswerSignal>([this] { _model->HideCommand.Execute(); });
    _subscriptions += signalBus.Subscribe<IncorrectAnswerSignal>([this] {
        if (_scene.resetOnInvalidZone) MoveToStart(ReturnSeconds);
    });
    // Polled by frame and not from OnDrag, so an overlap is noticed even when the finger rests and
    // no drag event comes.
    _subscriptions += _scene.scheduler->OnFrame([this](double) {
        if (_model->Dragged.Value()) CheckCollisions();
    });
}

void DraggableElementPresenter::AddCollisionArea(Node& zone) {
    TD_ASSERT(zone.GetComponent<RectTransform>() && zone.GetComponent<DropZonePresenterBase>(),
              "a collision area is a zone node: a RectTransform and a zone presenter");
    // The weak lifetime lets later checks skip a zone that has been destroyed; areas are not
    // removed from the list.
    _areas.push_back({&zone, zone.Lifetime(), false});
}

RectTransform& DraggableElementPresenter::OwnRect() const { return GetNode().RequireComponent<RectTransform>(); }

void DraggableElementPresenter::OnPointerDown(const PointerEventData&) { _model->Dragged.Set(true); }

void DraggableElementPresenter::OnBeginDrag(const PointerEventData&) { _model->Dragged.Set(true); }

void DraggableElementPresenter::OnDrag(const PointerEventData& data) {
    // A vanished element (just answered right) stays at its start point under a moving finger.
    if (!_scene.image->enabled) return;
    auto& rt = OwnRect();
    Vec2 point = _scene.canvasToCalc->ScreenToCanvas(data.screenPosition);
    // The canvas itself serves as the parent area when the parent node has no RectTransform.
    Rect parent = CanvasBounds(*_scene.canvasToCalc);
    if (auto* parentRect = GetNode().Parent() ? GetNode().Parent()->GetComponent<RectTransform>() : nullptr)
        parent = CanvasRectOf(*parentRect);
    // Taking the present offset off the present centre leaves the centre at offset zero. On one
    // axis, centre 300 with offset 100 gives 200, so a finger at 350 sets the offset to 150 and
    // the element is centred on the finger.
    Vec2 startCentre = rt.ComputeRect(parent).Center() - rt.anchoredPosition;
    rt.anchoredPosition = point - startCentre;
}

void DraggableElementPresenter::OnEndDrag(const PointerEventData&) { _model->Dragged.Set(false); }

// A tap holds the element only while the finger is down; it never parks it where it was caught.
void DraggableElementPresenter::OnPointerUp(const PointerEventData&) { _model->Dragged.Set(false); }

void DraggableElementPresenter::OnCollisionEnter(Node& other) {
    // An entry that comes while the model is not ready is dropped, and CheckCollisions has already
    // marked it as overlapping, so the element must leave the zone and enter again to be reported.
    if (!_model->IsReady().Value()) return;
    auto* zone = other.GetComponent<DropZonePresenterBase>();
    if (!zone || !zone->Model()) return;
    _model->Reached(zone->Model());
}

// Records the present overlaps without reporting them: a zone already covered when the element is
// caught counts only after it has been left and entered again.
void DraggableElementPresenter::MarkOverlaps() {
    const Rect own = CanvasRectOf(OwnRect());
    for (auto& area : _areas) {
        auto* rt = area.life.expired() ? nullptr : area.node->GetComponent<RectTransform>();
        area.overlapping = rt && area.node->ActiveInHierarchy() && Overlaps(own, CanvasRectOf(*rt));
    }
}

void DraggableElementPresenter::CheckCollisions() {
    const Rect own = CanvasRectOf(OwnRect());
    // By index: a zone reached may change the board, never this list.
    for (size_t i = 0; i < _areas.size(); ++i) {
        auto& area = _areas[i];
        if (area.life.expired()) continue;
        auto* rt = area.node->GetComponent<RectTransform>();
        bool now = area.node->ActiveInHierarchy() && rt && Overlaps(own, CanvasRectOf(*rt));
        bool entered = now && !area.overlapping;
        // Stored before the call because reaching a zone may end the drag, which clears these
        // flags; writing it afterwards would undo that.
        area.overlapping = now;
        if (entered) OnCollisionEnter(*area.node);
    }
}

// Home is anchored position zero. The running move is stopped first so that two tweens never pull
// at the same position; zero seconds jumps there at once.
void DraggableElementPresenter::MoveToStart(float seconds) {
    _move.Kill();
    auto* rt = &OwnRect();
    if (seconds <= 0) {
        rt->anchoredPosition = {};
        return;
    }
    // The lambdas hold a raw pointer to the rectangle, hence the link to the node's lifetime.
    _move = _scene.tweener->To([rt] { return rt->anchoredPosition; }, [rt](Vec2 p) { rt->anchoredPosition = p; },
                               Vec2{}, seconds)
                .SetLink(GetNode().Lifetime());
}

void DraggableElementPresenter::Show(const std::string& key) {
    // Changed before the load is requested, since the callback reads the tint when the picture
    // arrives.
    _colors->ChangeColor();
    const auto& element = _model->GameEllement.Value();
    const std::string group = element ? element->AssetBundleName() : std::string();
    // Kept in a member so that Hide can drop a picture that is still loading.
    _load = _sprites->LoadPrefabObservable(group, key).Subscribe([this, key](const std::shared_ptr<Sprite>& sprite) {
        if (!sprite) Log::Error("Puzzle: no picture '{}' for the element to drag; a plain card stands in", key);
        Image* image = _scene.image;
        image->sprite = sprite ? sprite : StandInPicture();
        // Only an image on a node of its own is recentred; on the element's node this would move
        // the element itself.
        if (auto* rt = image->GetNode().GetComponent<RectTransform>(); rt && &image->GetNode() != &GetNode())
            rt->anchoredPosition = {};
        image->enabled = true;
        const auto& tint = _colors->Color().Value();
        Color shown = !sprite ? StandInColor : tint ? *tint : Color::White();
        image->color = shown.WithAlpha(0);
        _fade.Kill();
        _fade = _scene.tweener->To([image] { return image->color; }, [image](Color c) { image->color = c; },
                                   shown.WithAlpha(1), ShowFadeSeconds)
                    .SetLink(image->GetNode().Lifetime());
    });
}

void DraggableElementPresenter::Hide() {
    // Dropped first, or a picture arriving late would enable the image again. With the image
    // disabled, OnDrag also ignores the finger, so the element stays at its start.
    _load.Dispose();
    _fade.Kill();
    _scene.image->enabled = false;
    if (auto* rt = _scene.image->GetNode().GetComponent<RectTransform>(); rt && &_scene.image->GetNode() != &GetNode())
        rt->anchoredPosition = {};
    MoveToStart(0);
}

}  // namespace td
