/*
 * Turns executions of the run command into a started game, and updates the active flag, the
 * current round and the completion stream that others watch.
 */
#include "games/numbers/NumbersGame.h"

#include <memory>

#include "core/GameSignals.h"
#include "engine/core/Log.h"

namespace td {

std::string_view ToString(NumberLearningGame mode) {
    switch (mode) {
        case NumberLearningGame::CalcImages: return "CalcImages";
    }
    return "?";
}

NumbersGame::NumbersGame(SignalBus& bus) : _bus(bus) {
    _disposable += _run.Subscribe([this](NumberLearningGame mode) { OnRun(mode); });
}

NumbersGame::~NumbersGame() { Dispose(); }

void NumbersGame::OnRun(NumberLearningGame mode) {
    // Flag and round are set before the signal fires, so its handlers find a running game. Running
    // again replaces the round with a new object.
    IsActiveInternal.Set(true);
    CurrentRoundInternal.Set(std::make_shared<CalcRound>());
    _bus.Fire(RoundStartedSignal{RoundTitle::NumbersLearningBoxes});
    Log::Info("Learning game started '{0}'", ToString(mode));
}

void NumbersGame::Stop() {
    IsActiveInternal.Set(false);
    CurrentRoundInternal.Set(nullptr);
}

void NumbersGame::Dispose() { _disposable.Clear(); }

void NumbersGame::RoundCompleted() { RoundsCompletedInternal.OnNext(RoundTitle::NumbersLearningBoxes); }

}  // namespace td
