#pragma once
// The number keyboard of the numbers round: keys report their number when clicked, and the keyboard
// can pulse its keys one after the other to invite the child to answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

// One punch of a tweened value: swings about its start by up to Amount, Vibrato times, and ends where it began.
struct PunchSettings {
    Vec3 Amount;
    float DurationSecs;
    int Vibrato;
    float Elasticity;
};

class NumberButtonPresenter final {
public:
    // The pulse of the key's number holder.
    static constexpr PunchSettings ScalePunch{{0.25f, 0.25f, 0.25f}, 0.5f, 2, 1.0f};

    explicit NumberButtonPresenter(std::int32_t number) : _number(number) {}
    NumberButtonPresenter(const NumberButtonPresenter&) = delete;
    NumberButtonPresenter& operator=(const NumberButtonPresenter&) = delete;

    std::int32_t NumberValue() const { return _number; }
    // What the key's label shows.
    std::string LabelText() const { return std::to_string(_number); }

    // Each click, as the key's number.
    Observable<std::int32_t> Selected() const { return _clicks.AsObservable(); }
    // Called by the key's button.
    void Click() const { _clicks.OnNext(_number); }

    // One pulse; the view plays it.
    void DoScaleEffect() const {
        if (_onScaleEffect) _onScaleEffect(ScalePunch);
    }
    void SetScaleEffectView(std::function<void(const PunchSettings&)> play) { _onScaleEffect = std::move(play); }

private:
    std::int32_t _number;
    Subject<std::int32_t> _clicks;
    std::function<void(const PunchSettings&)> _onScaleEffect;
};

using NumberButtonPtr = std::shared_ptr<NumberButtonPresenter>;

class Keyboard final {
public:
    static constexpr float DefaultStartEffectTimeSec = 1.0f;

    Keyboard(FrameScheduler& scheduler, std::vector<NumberButtonPtr> keys,
             float startEffectTimeSec = DefaultStartEffectTimeSec);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    const std::vector<NumberButtonPtr>& Keys() const { return _keys; }
    float StartEffectTimeSec() const { return _startEffectTimeSec; }

    // Clicks on any key, as numbers; each subscriber gets the clicks made while it is subscribed.
    Observable<std::int32_t> Selected() const;

    // Pulses the keys in rising number order, spread over the start effect time. Each call runs its own
    // sequence; one already running goes on.
    void DoOnSelectionStartEffect();

private:
    FrameScheduler& _scheduler;
    std::vector<NumberButtonPtr> _keys;
    float _startEffectTimeSec;
    Subscriptions _pulses;  // ended with the keyboard, so no pulse reaches a dead key
};

}  // namespace td
