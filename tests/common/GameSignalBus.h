/*
 * Gives tests a signal bus with the game signals already declared.
 */
#pragma once
#include "core/GameSignals.h"
#include "engine/core/SignalBus.h"

namespace td::testing {

struct DeclaredSignalBus : SignalBus {
    DeclaredSignalBus() { DeclareGameSignals(*this); }
};

}  // namespace td::testing
