#pragma once
// The device's back button goes to the topmost registered handler only.
#include <functional>
#include <vector>

#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

class IBackButtonHandler {
public:
    virtual ~IBackButtonHandler() = default;
    virtual void OnBackButtonPressed() = 0;
};

class IBackButtonInputSource {
public:
    virtual ~IBackButtonInputSource() = default;
    virtual Observable<Unit> PressedObservable() const = 0;  // one event per press
};

class IBackButtonService {
public:
    virtual ~IBackButtonService() = default;
    // Pushes the handler on top unless it is on the stack already (then nothing moves).
    virtual void Register(IBackButtonHandler& handler) = 0;
    virtual void UnRegister(IBackButtonHandler& handler) = 0;
};

class BackButtonService final : public IBackButtonService {
public:
    explicit BackButtonService(const IBackButtonInputSource& source);
    void Register(IBackButtonHandler& handler) override;
    void UnRegister(IBackButtonHandler& handler) override;
    const std::vector<IBackButtonHandler*>& Stack() const { return _stack; }  // bottom first

private:
    std::vector<IBackButtonHandler*> _stack;
    Subscription _pressed;
};

// Fires once in every frame in which the back (escape) key was released.
class BackButtonAndroidAndWebGlSource final : public IBackButtonInputSource {
public:
    BackButtonAndroidAndWebGlSource(FrameScheduler& scheduler, std::function<bool()> backKeyReleasedThisFrame);
    Observable<Unit> PressedObservable() const override { return _pressed.AsObservable(); }

private:
    Subject<Unit> _pressed;
    Subscription _frames;
};

// Platforms without a back key.
class BackButtonIosSource final : public IBackButtonInputSource {
public:
    Observable<Unit> PressedObservable() const override { return Observable<Unit>::Never(); }
};

// Desktop development: an on-screen button presses it.
class BackButtonEditorProvider final : public IBackButtonInputSource {
public:
    Observable<Unit> PressedObservable() const override { return _pressed.AsObservable(); }
    void Click() { _pressed.OnNext(Unit{}); }
    static constexpr int ButtonWidth = 200;
    static constexpr int ButtonHeight = 20;
    static constexpr const char* Label = "BACK BUTTON";

private:
    Subject<Unit> _pressed;
};

}  // namespace td
