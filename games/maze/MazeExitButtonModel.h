#pragma once
// What the maze's exit button does, without the button: it can be pressed while the current round
// can be interrupted, and a press interrupts the current round.
#include "engine/core/ObservableValue.h"
#include "games/maze/MazeGame.h"

namespace td {

class MazeExitButtonModel {
public:
    explicit MazeExitButtonModel(const MazeGame& game);
    MazeExitButtonModel(const MazeExitButtonModel&) = delete;
    MazeExitButtonModel& operator=(const MazeExitButtonModel&) = delete;

    // Follows each published round's CanInterrupt until that round is Terminated; empty rounds
    // leave it as it was. False before the first round.
    ReadOnlyObservable<bool> Interactable() const { return _interactable.AsReadOnly(); }

    // Sends Interrupted to the current round, if any; the round refuses it outside Playing.
    void Click();

private:
    void Follow(const MazeRoundPtr& round);

    const MazeGame& _game;
    ObservableValue<bool> _interactable{false};
    Subscriptions _round;  // bound to the round being followed
    Subscription _rounds;
};

}  // namespace td
