/*
 * Adds one to the total per Collected and resets it on each value CurrentRound publishes, empty
 * ones included.
 */
#include "games/maze/BasketModel.h"

namespace td {

BasketModel::BasketModel(const MazeGame& game) {
    _subscriptions += Collected.Subscribe([this] { _totalScore.Set(_totalScore.Value() + 1); });
    _subscriptions += game.CurrentRound().Subscribe([this](const MazeRoundPtr&) { _totalScore.Set(0); });
}

}  // namespace td
