/*
 * Keeps the catalog's sets in a map and turns a start request into a running board. A request
 * passes every check before any state changes, so a refused one leaves the current board alone.
 * The completion callback calls the same start again with the same set and size, which forms the
 * endless chain; the other callback ends it by clearing the active flag and the round.
 */
#include "games/memory/MemoryGame.h"

#include <utility>

#include "core/GameSignals.h"
#include "engine/core/Log.h"

namespace td {

MemoryGame::MemoryGame(const IGameElementSetProvider& setProvider, SignalBus& bus, FrameScheduler& scheduler,
                       IRandom& random)
    : _bus(bus), _scheduler(scheduler), _random(random) {
    _setsIntake = setProvider.SetsObservable().Subscribe([this](const std::vector<GameElementSetDto>& sets) {
        // Built from scratch on each publication, so a set the catalog has dropped disappears here
        // too; of two sets with one id the later wins.
        std::map<std::string, std::vector<std::string>> fresh;
        for (const GameElementSetDto& set : sets) fresh[set.Id] = set.ElementIds;
        _sets = std::move(fresh);
    });
}

void MemoryGame::StartNewRound(const std::string& setId) { StartNewRound(setId, _size); }

void MemoryGame::StartNewRound(const std::string& setId, MemoryGameSize pairCount) {
    // Start buttons and sizes are scene settings; a broken one starts nothing rather than a board
    // that can never be played.
    if (!IsValid(pairCount)) {
        Log::Error("MemoryGame: size {0} is not a memory board size; nothing started",
                   static_cast<std::int32_t>(pairCount));
        return;
    }
    const auto set = _sets.find(setId);
    if (set == _sets.end()) {
        Log::Error("MemoryGame: element set '{0}' is not in the catalog; nothing started", setId);
        return;
    }
    // Each id fills two cards, so a 16-card board needs 8 ids; MemoryRound's constructor would
    // throw on fewer.
    if (set->second.size() < static_cast<size_t>(PairCount(pairCount))) {
        Log::Error("MemoryGame: element set '{0}' holds {1} ids, too few for {2}; nothing started", setId,
                   set->second.size(), ToString(pairCount));
        return;
    }

    IsActiveInternal.Set(true);
    auto round = std::make_shared<MemoryRound>(set->second, pairCount, _scheduler, _random);
    _rounds.Watch(
        round,
        [this, setId, pairCount] {
            CurrentRoundInternal.Set(nullptr);
            RoundsCompletedInternal.OnNext(TitleFor(pairCount));
            StartNewRound(setId, pairCount);
        },
        [this] {
            IsActiveInternal.Set(false);
            CurrentRoundInternal.Set(nullptr);
        });
    // Sent before the round is published, so whoever receives it from CurrentRound finds it
    // already past Created.
    round->SendEvent(MemoryRound::Event::Starting);
    CurrentRoundInternal.Set(round);
    _bus.Fire(RoundStartedSignal{TitleFor(pairCount)});
}

}  // namespace td
