#pragma once
// The catch count of the basket game that follows each maze: one per catch, back to 0 whenever the
// maze game publishes a round (or the empty value between rounds), so it covers one maze and is
// still intact while that maze's results popup is shown.
#include <cstdint>

#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "games/maze/MazeGame.h"

namespace td {

class BasketModel {
public:
    explicit BasketModel(const MazeGame& game);
    BasketModel(const BasketModel&) = delete;
    BasketModel& operator=(const BasketModel&) = delete;

    // Executed once per catch.
    Command<> Collected;

    ReadOnlyObservable<std::int32_t> TotalScore() const { return _totalScore.AsReadOnly(); }

private:
    ObservableValue<std::int32_t> _totalScore{0};
    Subscriptions _subscriptions;
};

}  // namespace td
