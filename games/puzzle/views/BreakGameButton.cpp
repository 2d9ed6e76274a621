/*
 * Ties the device's back button to an on-screen button. From the game's Starting event until
 * Finished this handler is registered with the back button service, and a press clicks the button
 * if it is interactable. The round signals switch that interactability, so direct taps and back
 * presses are blocked together.
 */
#include "games/puzzle/views/BreakGameButton.h"

namespace td {

BreakGameButton::~BreakGameButton() {
    // The service must never call a handler that is gone.
    if (_backButtons) _backButtons->UnRegister(*this);
}

void BreakGameButton::Init(GameModel& gameModel, IBackButtonService& backButtonService, SignalBus& signalBus,
                           Button& breakButton) {
    // Both are kept as plain pointers, so the service must outlive this component.
    _backButtons = &backButtonService;
    _breakButton = &breakButton;
    _subscriptions += signalBus.Subscribe<RoundStartingSignal>([this] { _breakButton->SetInteractable(false); });
    _subscriptions += signalBus.Subscribe<RoundStartedSignal>([this] { _breakButton->SetInteractable(true); });
    _subscriptions += gameModel.GameEventsObservable().Subscribe([this](const GameEventArgs& e) {
        if (e.EventType == GameEventType::Starting) _backButtons->Register(*this);
        else if (e.EventType == GameEventType::Finished) _backButtons->UnRegister(*this);
    });
}

void BreakGameButton::OnBackButtonPressed() {
    if (_breakButton && _breakButton->Interactable()) _breakButton->Click();
}

}  // namespace td
