#pragma once
// The memory game: keeps the catalog's sets, starts a board of a chosen set and size and chains a new
// board of the same set and size after each completed one, until the child leaves through the exit button.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "core/NewGameBase.h"
#include "core/RoundChain.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "games/memory/MemoryRound.h"
#include "games/memory/MemoryTypes.h"

namespace td {

class MemoryGame final : public NewGameBase<MemoryRound> {
public:
    // The size a start button without its own size uses before any size toggle has been switched on.
    static constexpr MemoryGameSize DefaultSize = MemoryGameSize::Size4;

    // The bus must have the game signals declared (RoundStartedSignal is fired on each board).
    // The provider, bus, scheduler and random must outlive the game.
    MemoryGame(const IGameElementSetProvider& setProvider, SignalBus& bus, FrameScheduler& scheduler,
               IRandom& random);

    // StartNewRound(setId, Size()).
    void StartNewRound(const std::string& setId);
    // Starts the game, or the next board of a running one. An unknown set, a size outside the seven
    // values or a set too small for the size is logged and starts nothing.
    void StartNewRound(const std::string& setId, MemoryGameSize pairCount);

    // The size chosen with the size toggles.
    MemoryGameSize Size() const { return _size; }
    void SetSize(MemoryGameSize size) { _size = size; }

    // Set id -> element ids, as the catalog last published them.
    const std::map<std::string, std::vector<std::string>>& Sets() const { return _sets; }

private:
    SignalBus& _bus;
    FrameScheduler& _scheduler;
    IRandom& _random;
    MemoryGameSize _size = DefaultSize;
    std::map<std::string, std::vector<std::string>> _sets;
    Subscription _setsIntake;
    RoundChain<MemoryRound> _rounds;
};

}  // namespace td
