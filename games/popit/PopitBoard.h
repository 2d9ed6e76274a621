#pragma once
// The pop-it board without its meshes: bubbles that pop from one side, the turn-over of the board
// and the tilt that follows the finger. Views feed it ray-cast hits and pointer points.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Observable.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"

namespace td {

// One bubble. Blend weight 0 shows it one way, 100 the other way.
class PopitButton {
public:
    static constexpr float DefaultTimeToSwitch = 0.3f;

    // onPop plays the pop sound; it may be empty.
    explicit PopitButton(FrameScheduler& scheduler, float timeToSwitch = DefaultTimeToSwitch,
                         std::function<void()> onPop = {});
    PopitButton(const PopitButton&) = delete;
    PopitButton& operator=(const PopitButton&) = delete;

    // The side of the board from which the bubble can be pushed now.
    std::int32_t CurrentSide() const { return _currentSide; }
    std::int32_t OtherSide() const { return _currentSide == 0 ? 1 : 0; }
    float BlendWeight() const { return _weight.Value(); }
    ReadOnlyObservable<float> BlendWeightChanges() const { return _weight.AsReadOnly(); }
    bool IsAnimating() const { return _animation.IsActive(); }

    // Flips the side, animates the shape to the other end and plays the pop.
    void Toggle();

private:
    FrameScheduler& _scheduler;
    float _timeToSwitch;
    std::function<void()> _onPop;
    std::int32_t _currentSide = 0;
    ObservableValue<float> _weight{0.0f};
    Subscription _animation;
};

// The tilt area: a rectangle in its own local space, measured from its pivot (x right, y up).
class PopitRotator {
public:
    // rect is in local coordinates, e.g. {-w/2, -h/2, w, h} for a pivot at the centre.
    PopitRotator(Rect rect, float oxFrom, float ozFrom);
    PopitRotator(const PopitRotator&) = delete;
    PopitRotator& operator=(const PopitRotator&) = delete;

    // (x tilt, 0, z tilt) in degrees.
    Observable<Vec3> RotationOccured() const { return _rotation.AsObservable(); }
    bool Moving() const { return _moving; }

    void OnPointerDown() { _moving = true; }
    void OnPointerUp() { _moving = false; }

    // Once per frame with the pointer in the rectangle's local space, or nullopt when the screen
    // point could not be converted. Publishes only while Moving and inside the rectangle.
    void Frame(std::optional<Vec2> localPoint);

private:
    Rect _rt;
    float _oxFrom;
    float _ozFrom;
    bool _moving = false;
    Subject<Vec3> _rotation;
};

// The board's root: which side faces the child, its orientation, and the hit-to-pop rule.
class PopitInput {
public:
    static constexpr float TurnSeconds = 0.8f;

    PopitInput(FrameScheduler& scheduler, PopitRotator& rotator);
    PopitInput(const PopitInput&) = delete;
    PopitInput& operator=(const PopitInput&) = delete;

    // The bubble stays owned by the caller and must outlive this input.
    void AddButton(std::int32_t id, PopitButton& button);

    std::int32_t Side() const { return _side; }
    std::int32_t OtherSide() const { return _side == 0 ? 1 : 0; }
    // Euler angles in degrees of the board's local orientation.
    ReadOnlyObservable<Vec3> Orientation() const { return _orientation.AsReadOnly(); }
    ReadOnlyObservable<bool> RotateInteractable() const { return _rotateInteractable.AsReadOnly(); }

    // Once per frame while a touch exists or the primary mouse button is held, with the id of the
    // bubble the ray hit (nullopt: nothing, or a collider without a bubble).
    void OnPointerHit(std::optional<std::int32_t> bubbleId);

    // The rotate button's click; false when the button is not interactable.
    bool ClickRotate();

    // The tilt's base about x for a side.
    static float BaseTilt(std::int32_t side) { return side == 0 ? -90.0f : 90.0f; }

private:
    void ApplyTilt(Vec3 tilt);

    FrameScheduler& _scheduler;
    std::map<std::int32_t, PopitButton*> _buttons;
    std::int32_t _side = 0;
    ObservableValue<Vec3> _orientation{Vec3{-90.0f, 0.0f, 0.0f}};
    ObservableValue<bool> _rotateInteractable{true};
    Subscription _turn;
    Subscription _tilt;
};

}  // namespace td
