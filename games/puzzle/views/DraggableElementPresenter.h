#pragma once
// The one element the child drags: follows the finger on the canvas, goes home when let go,
// tells its model when it reaches a zone, and shows the picture it is told to show.
#include <memory>
#include <vector>

#include "content/AssetLoader.h"
#include "core/GameSignals.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/puzzle/ColoredElementLogic.h"
#include "games/puzzle/DragAndDropModels.h"

namespace td {

class DraggableElementPresenter final : public Component {
public:
    static constexpr float ReturnSeconds = 0.3f;
    static constexpr float ShowFadeSeconds = 0.5f;

    // What the scene gives the presenter. The presenter's node is the element: a UI node whose
    // anchored position zero is its start point; the image is on it or below it.
    struct Scene {
        Canvas* canvasToCalc = nullptr;  // the canvas in whose plane the element moves
        Image* image = nullptr;
        bool resetOnInvalidZone = false;
        FrameScheduler* scheduler = nullptr;
        Tweener* tweener = nullptr;
    };

    void Init(DraggableElementModel& model, IAssetLoader<Sprite>& spriteProvider, SignalBus& signalBus,
              ColoredElementLogic& coloredElementLogic, Scene scene);

    // A zone's collision area: the node must carry a RectTransform and a DropZonePresenterBase.
    void AddCollisionArea(Node& zone);

    // Touch entry points (wired to the node's PointerHandler by Init).
    void OnPointerDown(const PointerEventData& data);
    void OnBeginDrag(const PointerEventData& data);
    void OnDrag(const PointerEventData& data);
    void OnEndDrag(const PointerEventData& data);
    void OnPointerUp(const PointerEventData& data);
    // The element's collision area started to overlap the other node's.
    void OnCollisionEnter(Node& other);

private:
    void MoveToStart(float seconds);
    void Show(const std::string& key);
    void Hide();
    void CheckCollisions();
    // What the element overlaps now counts as entered already.
    void MarkOverlaps();
    RectTransform& OwnRect() const;

    DraggableElementModel* _model = nullptr;
    IAssetLoader<Sprite>* _sprites = nullptr;
    ColoredElementLogic* _colors = nullptr;
    Scene _scene;
    struct Area {
        Node* node;
        std::weak_ptr<void> life;
        bool overlapping = false;
    };
    std::vector<Area> _areas;
    Tween _move;
    Tween _fade;
    Subscription _load;
    Subscriptions _subscriptions;
};

}  // namespace td
