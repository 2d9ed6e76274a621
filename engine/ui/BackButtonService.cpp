/*
 * Keeps a stack of handlers and sends each press to the one on top, while a frame-driven source
 * turns key releases into presses.
 */
#include "engine/ui/BackButtonService.h"

#include <algorithm>

namespace td {

BackButtonService::BackButtonService(const IBackButtonInputSource& source) {
    _pressed = source.PressedObservable().Subscribe([this] {
        // A press on an empty stack is dropped.
        if (!_stack.empty() && _stack.back()) _stack.back()->OnBackButtonPressed();
    });
}

void BackButtonService::Register(IBackButtonHandler& handler) {
    if (std::find(_stack.begin(), _stack.end(), &handler) != _stack.end()) return;
    _stack.push_back(&handler);
}

void BackButtonService::UnRegister(IBackButtonHandler& handler) {
    // Removes the handler from any depth and does nothing if it is not there.
    std::erase(_stack, &handler);
}

BackButtonAndroidAndWebGlSource::BackButtonAndroidAndWebGlSource(FrameScheduler& scheduler,
                                                                 std::function<bool()> backKeyReleasedThisFrame) {
    _frames = scheduler.OnFrame([this, released = std::move(backKeyReleasedThisFrame)](double) {
        if (released()) _pressed.OnNext(Unit{});
    });
}

}  // namespace td
