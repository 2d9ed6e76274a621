/*
 * Turns lifecycle event types into their names and registers the game-wide signal types on a bus,
 * one Declare call for each struct.
 */
#include "core/GameSignals.h"

#include "engine/core/SignalBus.h"

namespace td {

std::string_view ToString(GameEventType type) {
    switch (type) {
        case GameEventType::SetModelsReceived: return "SetModelsReceived";
        case GameEventType::Starting: return "Starting";
        case GameEventType::RoundStarted: return "RoundStarted";
        case GameEventType::RoundFinished: return "RoundFinished";
        case GameEventType::Stopping: return "Stopping";
        case GameEventType::Finished: return "Finished";
    }
    // Reached only by a value outside the enumerators: GameEventType cast from 9 gives "?".
    return "?";
}

void DeclareGameSignals(SignalBus& bus) {
    // Same order as the struct definitions; a new signal needs its own line here.
    bus.Declare<CorrectAnswerSignal>();
    bus.Declare<IncorrectAnswerSignal>();
    bus.Declare<GameInterruptedSignal>();
    bus.Declare<RoundStartingSignal>();
    bus.Declare<RoundStartedSignal>();
    bus.Declare<RoundResultsShownSignal>();
    bus.Declare<StartShowingRoundResultsSignal>();
    bus.Declare<RoundFinishedSignal>();
}

}  // namespace td
