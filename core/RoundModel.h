#pragma once
#include <vector>

#include "content/GameElements.h"
#include "core/GameTypes.h"

namespace td {

// Plays the rounds of some game kinds; one instance serves every round, StartRound replaces its state.
class IRoundModel {
public:
    virtual ~IRoundModel() = default;
    virtual void StartRound(GameType gameType, const std::vector<GameElementModelPtr>& modelsOfSelectedSet) = 0;
};

// Gives the round model that plays a game type.
class RoundModelFactory {
public:
    virtual ~RoundModelFactory() = default;
    virtual IRoundModel& Create(GameType gameType) = 0;
};

}  // namespace td
