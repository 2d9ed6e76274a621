#pragma once
// The basket catch game after each maze, on screen:
//   BasketGame        hides the basket at each level's setup, fades it in 1 s after the finish
//   Basket            counts the sparks it catches (one per notice frame of an emitter)
//   BasketMoving      the child slides it sideways; its height never changes
//   BasketScorePanel  the counter that follows the basket on the UI canvas
#include <functional>
#include <memory>
#include <optional>

#include "engine/physics/ParticleView.h"
#include "engine/scene/Input.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/maze/BasketLogic.h"
#include "games/maze/BasketModel.h"
#include "games/maze/MazeGame.h"

namespace td {

class BasketGame final : public Component {
public:
    SpriteRenderer* sprite = nullptr;

    // The basket is hidden until the first maze's results.
    void Init(const MazeGame& game, FrameScheduler& scheduler, Tweener& tweener);

private:
    std::unique_ptr<BasketVisibility> _visibility;
    Subscriptions _disposable;
    Tween _fade;
};

class Basket final : public Component {
public:
    static constexpr int TargetId = 1;
    static constexpr float CatchHeightShare = 0.75f;  // the upper part of the basket catches

    std::function<void(const std::string&)> playSound;  // empty: silent
    std::string catchSfx = "maze_catch";

    // currentSparks: the emitter to catch from now (the level's chest), or null.
    void Init(BasketModel& basketModel, FrameScheduler& scheduler, Tweener& tweener,
              std::function<ParticleView*()> currentSparks);

    // The catching area in world space, as of the last frame.
    Rect CatchArea() const;

private:
    void Attach(ParticleView* sparks);
    void OnCatch();

    BasketModel* _basketModel = nullptr;
    FrameScheduler* _scheduler = nullptr;
    Tweener* _tweener = nullptr;
    std::function<ParticleView*()> _currentSparks;
    ParticleView* _attached = nullptr;
    std::weak_ptr<void> _attachedLife;
    std::uint64_t _lastCatchFrame = ~std::uint64_t{0};
    Subscription _collisions;
    Subscription _frames;
    Tween _punch;
};

class BasketMoving final : public Component {
public:
    // Remembers the basket's world height now.
    void Init(const Camera& camera, const InputRouter& input);

    void OnBeginDrag(const PointerEventData& data);
    void OnDrag(const PointerEventData& data);
    void OnEndDrag(const PointerEventData& data);
    bool IsDragged() const { return _drag && _drag->IsDragged(); }

private:
    const Camera* _camera = nullptr;
    const InputRouter* _input = nullptr;
    std::optional<BasketDrag> _drag;
};

class BasketScorePanel final : public Component {
public:
    Node* basket = nullptr;
    const Camera* camera = nullptr;
    Text* totalText = nullptr;
    Vec3 correction{0, -100, 0};  // screen pixels from the basket's centre: just above its rim

    void Init(BasketModel& basketModel, FrameScheduler& scheduler, const InputRouter& input);
    // Where the panel goes for the basket's current place, in canvas pixels.
    Vec2 PanelPosition() const;

private:
    std::unique_ptr<BasketScorePanelModel> _model;
    const InputRouter* _input = nullptr;
    Subscriptions _subscriptions;
};

}  // namespace td
