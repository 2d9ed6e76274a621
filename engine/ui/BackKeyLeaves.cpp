#include "engine/ui/BackKeyLeaves.h"

namespace td {

BackKeyLeaves::BackKeyLeaves(IBackButtonService& backButtons, ReadOnlyObservable<bool> active, std::function<void()> leave)
    : _backButtons(backButtons), _leave(std::move(leave)) {
    _active = active.Subscribe([this](bool on) {
        if (on) _backButtons.Register(*this);
        else _backButtons.UnRegister(*this);
    });
}

BackKeyLeaves::~BackKeyLeaves() {
    _active = {};
    _backButtons.UnRegister(*this);
}

// A press while the game cannot be left yet (its exit is disabled) is swallowed, never passed down.
void BackKeyLeaves::OnBackButtonPressed() {
    if (_leave) _leave();
}

}  // namespace td
