#pragma once
// The task each game says as a round comes on the board ("Match the halves!"), so a child who cannot
// read knows what to do. One speaker serves every game: a session game's task is said as the model
// starts the round (its title reaches the bus two seconds later, once the board is out), a full-screen
// game's as its title reaches the bus. The counting game says RoundTaskTerm itself at each set of boxes:
// its rounds go on without the bus, and its voice speaks on a channel of its own.
#include <functional>
#include <string>
#include <string_view>

#include "core/GameModel.h"
#include "core/GameTypes.h"
#include "engine/core/SignalBus.h"

namespace td {

// The localisation term of the round's task ("task_halves").
std::string_view RoundTaskTerm(RoundTitle title);
// The "Round task: task_halves" line a run's log shows for each task said.
void LogRoundTask(std::string_view term);

class RoundTaskSpeaker {
public:
    // `say` gets the term; it translates and speaks it, on the channel the games speak on.
    using Say = std::function<void(const std::string& term)>;

    RoundTaskSpeaker(const GameModel& model, SignalBus& bus, Say say);
    RoundTaskSpeaker(const RoundTaskSpeaker&) = delete;
    RoundTaskSpeaker& operator=(const RoundTaskSpeaker&) = delete;

private:
    void SayTask(std::string_view term);

    Say _say;
    Subscriptions _subscriptions;
};

}  // namespace td
