#pragma once
// The back key inside a full-screen game: while the game is active it sits above the menu on the
// back-button stack and leaves the game, so the key never reaches the hidden menu (which would
// move to its top screen, and quit on the next press).
#include <functional>

#include "engine/core/ObservableValue.h"
#include "engine/ui/BackButtonService.h"

namespace td {

class BackKeyLeaves final : public IBackButtonHandler {
public:
    BackKeyLeaves(IBackButtonService& backButtons, ReadOnlyObservable<bool> active, std::function<void()> leave);
    ~BackKeyLeaves() override;
    BackKeyLeaves(const BackKeyLeaves&) = delete;
    BackKeyLeaves& operator=(const BackKeyLeaves&) = delete;

    void OnBackButtonPressed() override;

private:
    IBackButtonService& _backButtons;
    std::function<void()> _leave;
    Subscription _active;
};

}  // namespace td
