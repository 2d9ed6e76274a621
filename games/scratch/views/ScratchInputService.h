#pragma once
// The finger (or mouse) behind the scratch brush. Both streams are cold: each subscription polls
// the input router once per frame for as long as it lives. Positions are screen pixels with the
// origin at the BOTTOM-left of the screen (the router's are top-left; y is flipped here).
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Input.h"

namespace td {

class IScratchInputService {
public:
    virtual ~IScratchInputService() = default;
    // Once per frame while the followed pointer moves (or, for the mouse, is held).
    virtual Observable<Vec2> MovingObservable() = 0;
    // Once, in the frame the followed pointer is lifted.
    virtual Observable<Unit> ReleasedObservable() = 0;
    // Only a pointer pressed where this holds (screen pixels, top-left origin) is followed.
    virtual void FollowOnlyPressesIn(std::function<bool(Vec2)> area) { (void)area; }
};

// The shared frame poll; a subclass says which pointer it follows and when it counts as moving.
class ScratchInputPollingService : public IScratchInputService {
public:
    ScratchInputPollingService(InputRouter& router, FrameScheduler& scheduler)
        : _router(router), _scheduler(scheduler) {}

    Observable<Vec2> MovingObservable() override;
    Observable<Unit> ReleasedObservable() override;
    void FollowOnlyPressesIn(std::function<bool(Vec2)> area) override { _area = std::move(area); }

protected:
    // Pointers a subscription never follows: those already down when it began (the tap that
    // opened the game lifts after its run has started).
    using Ignored = std::vector<int>;
    // The pointer this service follows in the current frame, if any.
    virtual std::optional<Touch> Followed(const Ignored& ignored) const = 0;
    virtual bool IsMoving(const Touch& touch) const = 0;
    const InputRouter& Router() const { return _router; }
    bool Eligible(const Touch& touch, const Ignored& ignored) const;

private:
    Vec2 ToBottomLeft(Vec2 topLeft) const { return {topLeft.x, _router.ScreenSize().y - topLeft.y}; }
    std::shared_ptr<Ignored> DownNow() const;
    void Forget(Ignored& ignored) const;
    std::optional<Touch> Poll(Ignored& ignored) const;

    std::function<bool(Vec2)> _area;

    InputRouter& _router;
    FrameScheduler& _scheduler;
};

// Touch screens: the first finger of the frame's touch list only (the mouse, id -1, is skipped).
// It moves in phase Moved and releases in phase Ended; a fresh or resting finger emits nothing,
// a cancelled one is no release, and further fingers are ignored.
class ScratchInputMobileService final : public ScratchInputPollingService {
public:
    using ScratchInputPollingService::ScratchInputPollingService;

protected:
    std::optional<Touch> Followed(const Ignored& ignored) const override;
    bool IsMoving(const Touch& touch) const override { return touch.phase == TouchPhase::Moved; }
};

// The mouse on a desktop (pointer id -1): moving every frame while the button is held, moved or
// not; released in the frame the button goes up. Fingers are ignored.
class ScratchInputEditorMock final : public ScratchInputPollingService {
public:
    using ScratchInputPollingService::ScratchInputPollingService;

protected:
    std::optional<Touch> Followed(const Ignored& ignored) const override;
    bool IsMoving(const Touch& touch) const override;
};

// What the app binds: the touch rules of ScratchInputMobileService applied to the first pointer
// of the list that was pressed in the followed area, finger or mouse, so one build scratches on a
// phone and on a desktop alike, and a thumb resting beside the picture does not lead.
// (The mouse then has to move to scratch, like a finger.)
class ScratchInputAnyService final : public ScratchInputPollingService {
public:
    using ScratchInputPollingService::ScratchInputPollingService;

protected:
    std::optional<Touch> Followed(const Ignored& ignored) const override;
    bool IsMoving(const Touch& touch) const override { return touch.phase == TouchPhase::Moved; }
};

}  // namespace td
