/*
 * Runs the spark-catching game on screen: the basket is hidden and faded in, counts the sparks
 * that hit it, slides under a finger and has a score panel following it. Init stores raw pointers
 * to the services and installs the callbacks that do the later work, so Init has to run first and
 * the services have to outlive the components. The parts don't call one another. A catch goes out
 * through BasketModel, from which the panel's text model is built, and the panel reads the
 * basket's place from its node once a frame.
 */
#include "games/maze/views/BasketViews.h"

#include <algorithm>

namespace td {

// --- BasketGame ---

void BasketGame::Init(const MazeGame& game, FrameScheduler& scheduler, Tweener& tweener) {
    TD_ASSERT(sprite != nullptr, "set the basket's sprite before Init");
    GetNode().SetActive(false);
    // Drops the handlers of an earlier Init before the model they listen to is replaced, so a
    // second Init doesn't leave two sets at work.
    _disposable.Clear();
    _visibility = std::make_unique<BasketVisibility>(game, scheduler);
    _disposable += _visibility->HideRequested().Subscribe([this](Unit) {
        // A fade still running would go on writing the sprite's colour after the basket is hidden.
        _fade.Kill();
        GetNode().SetActive(false);
    });
    Tweener* clock = &tweener;
    _disposable += _visibility->FadeInRequested().Subscribe([this, clock](Unit) {
        GetNode().SetActive(true);
        SpriteRenderer* target = sprite;
        // Takes the hue from the sprite but sets the goal alpha to 1: a fade cut short leaves the
        // sprite half transparent, so its present alpha can't serve as the goal.
        Color color = target->color.WithAlpha(1);
        _fade.Kill();
        _fade = clock->FromTo(color.WithAlpha(0), color, static_cast<float>(BasketVisibility::FadeInSeconds),
                              [target](Color c) { target->color = c; });
        // The setter holds a raw sprite pointer, so the fade is tied to the node's lifetime.
        _fade.SetLink(GetNode().Lifetime());
    });
}

// --- Basket ---

void Basket::Init(BasketModel& basketModel, FrameScheduler& scheduler, Tweener& tweener,
                  std::function<ParticleView*()> currentSparks) {
    _basketModel = &basketModel;
    _scheduler = &scheduler;
    _tweener = &tweener;
    _currentSparks = std::move(currentSparks);
    _frames = scheduler.OnFrame([this](double) {
        ParticleView* sparks = _currentSparks ? _currentSparks() : nullptr;
        // Comparing pointers isn't enough: a new emitter can be created at the address of a
        // destroyed one. The expired lifetime reveals that case and the new emitter gets its
        // target registered.
        if (sparks != _attached || (_attached && _attachedLife.expired())) Attach(sparks);
        // The target is a plain rectangle that doesn't follow the basket by itself, so it is sent
        // again each frame.
        if (_attached) _attached->system.SetCollisionTargetRect(TargetId, CatchArea());
    });
}

// Takes the box around the sprite's world corners, whatever their order, and keeps its upper
// share. A basket reaching from y = -4 to y = -2 is 2 high, so the area is 1.5 high and starts at
// -3.5.
Rect Basket::CatchArea() const {
    auto* renderer = GetNode().GetComponent<SpriteRenderer>();
    // A hidden basket catches nothing: its area goes far away.
    if (!renderer || !renderer->sprite || !GetNode().ActiveInHierarchy()) return {-10000, -10000, 0, 0};
    auto corners = renderer->WorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    float height = (maxY - minY) * CatchHeightShare;
    return {minX, maxY - height, maxX - minX, height};
}

void Basket::Attach(ParticleView* sparks) {
    _collisions.Dispose();
    // The old emitter may have been destroyed with its level; its pointer is used only while its
    // lifetime still holds.
    if (_attached && !_attachedLife.expired()) _attached->system.RemoveCollisionTarget(TargetId);
    _attached = sparks;
    // An empty weak_ptr counts as expired, which is why the frame check tests _attached first;
    // otherwise it would attach to null every frame.
    _attachedLife = sparks ? sparks->GetNode().Lifetime() : std::weak_ptr<void>();
    if (!sparks) return;
    sparks->system.AddCollisionTarget(TargetId, CatchArea(), true);
    _collisions = sparks->system.OnParticleCollision([this](const ParticleCollision& hit) {
        if (hit.targetId == TargetId) OnCatch();
    });
}

void Basket::OnCatch() {
    // One notice per frame of an emitter counts once, however many of its sparks came in together.
    std::uint64_t frame = _scheduler->FrameCount();
    // The field starts at the largest 64-bit value, so a catch in frame 0 isn't taken for a
    // repeat.
    if (frame == _lastCatchFrame) return;
    _lastCatchFrame = frame;
    if (playSound && !catchSfx.empty()) playSound(catchSfx);
    _basketModel->Collected.Execute();
    Node* node = &GetNode();
    // The running punch is ended before the scale is read, because the new punch's strength is 12%
    // of the scale at that moment.
    _punch.Kill(true);
    _punch = _tweener->Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                             node->LocalScale() * 0.12f, 0.25f, 4, 0.5f);
    _punch.SetLink(node->Lifetime());
}

// --- BasketMoving ---

void BasketMoving::Init(const Camera& camera, const InputRouter& input) {
    _camera = &camera;
    _input = &input;
    _drag.emplace(GetNode().WorldPosition().y);
    auto* existing = GetNode().GetComponent<PointerHandler>();
    // A handler already on the node is reused, and its three drag callbacks are replaced.
    auto& handler = existing ? *existing : GetNode().AddComponent<PointerHandler>();
    handler.onBeginDrag = [this](const PointerEventData& d) { OnBeginDrag(d); };
    handler.onDrag = [this](const PointerEventData& d) { OnDrag(d); };
    handler.onEndDrag = [this](const PointerEventData& d) { OnEndDrag(d); };
}

void BasketMoving::OnBeginDrag(const PointerEventData&) {
    if (_drag) _drag->BeginDrag();
}

void BasketMoving::OnDrag(const PointerEventData& data) {
    if (!_drag) return;
    Vec2 world = _camera->ScreenToWorld(data.screenPosition, _input->ScreenSize());
    // An empty result leaves the basket where it is.
    if (auto to = _drag->Drag(Vec3(world, 0))) GetNode().SetWorldPosition(to->XY());
}

void BasketMoving::OnEndDrag(const PointerEventData&) {
    if (_drag) _drag->EndDrag();
}

// --- BasketScorePanel ---

void BasketScorePanel::Init(BasketModel& basketModel, FrameScheduler& scheduler, const InputRouter& input) {
    TD_ASSERT(basket && camera && totalText, "set the panel's basket, camera and totalText before Init");
    _input = &input;
    _subscriptions.Clear();
    _model = std::make_unique<BasketScorePanelModel>(basketModel);
    _subscriptions += _model->Text().Subscribe([this](const std::string& text) { totalText->text = text; });
    _subscriptions += _model->Shown().Subscribe([this](bool shown) { GetNode().SetActive(shown); });
    std::weak_ptr<void> basketLife = basket->Lifetime();
    _subscriptions += scheduler.OnFrame([this, basketLife](double) {
        // The frame callback belongs to the scheduler, so a hidden panel has to be skipped here.
        // The weak lifetime guards the raw basket pointer once that node is gone.
        if (!GetNode().ActiveSelf() || basketLife.expired()) return;
        if (auto* rt = GetNode().GetComponent<RectTransform>()) rt->anchoredPosition = PanelPosition();
    });
}

// The correction is added in screen pixels, before the change to canvas units, so the camera's
// zoom doesn't alter it. With the default correction a basket at screen (400, 700) gives (400,
// 600). Without a canvas the screen position is returned as it is.
Vec2 BasketScorePanel::PanelPosition() const {
    Vec2 screen = camera->WorldToScreen(basket->WorldPosition(), _input->ScreenSize()) + correction.XY();
    Canvas* canvas = CanvasOf(GetNode());
    return canvas ? canvas->ScreenToCanvas(screen) : screen;
}

}  // namespace td
