/*
 * Keeps the button's flag in step with the round being followed and turns a press into an event
 * for the current round.
 */
#include "games/maze/MazeExitButtonModel.h"

namespace td {

MazeExitButtonModel::MazeExitButtonModel(const MazeGame& game) : _game(game) {
    _rounds = _game.CurrentRound().Subscribe([this](const MazeRoundPtr& round) {
        if (round) Follow(round);
    });
}

void MazeExitButtonModel::Follow(const MazeRoundPtr& round) {
    _round.Clear();
    // A round that has already ended gets no subscriptions; the flag is simply switched off.
    if (round->CurrentState().Value() == MazeRound::State::Terminated) {
        _interactable.Set(false);
        return;
    }
    _round += round->CanInterrupt().Subscribe([this](bool canInterrupt) { _interactable.Set(canInterrupt); });
    _round += round->CurrentState().Subscribe([this](MazeRound::State state) {
        // Drops both subscriptions, so the flag keeps the last value CanInterrupt gave.
        if (state == MazeRound::State::Terminated) _round.Clear();
    });
}

void MazeExitButtonModel::Click() {
    // A copy: interrupting may change what the game publishes while the round still runs.
    MazeRoundPtr round = _game.CurrentRound().Value();
    if (round) round->SendEvent(MazeRound::Event::Interrupted);
}

}  // namespace td
