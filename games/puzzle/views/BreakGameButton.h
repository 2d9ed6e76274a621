#pragma once
// Answers the device's back button during a game by clicking the button it drives, except in a
// round's first seconds (from the round's start until its title), when that button is dead.
#include "core/GameModel.h"
#include "engine/core/SignalBus.h"
#include "engine/scene/Ui.h"
#include "engine/ui/BackButtonService.h"

namespace td {

class BreakGameButton final : public Component, public IBackButtonHandler {
public:
    ~BreakGameButton() override;

    void Init(GameModel& gameModel, IBackButtonService& backButtonService, SignalBus& signalBus, Button& breakButton);
    void OnBackButtonPressed() override;

    Button* BreakButton() const { return _breakButton; }

private:
    IBackButtonService* _backButtons = nullptr;
    Button* _breakButton = nullptr;
    Subscriptions _subscriptions;
};

}  // namespace td
