#pragma once
// A session round that only announces itself, as every real round does inside StartRound, and the
// factory that hands it out for every kind: a game model over them plays rounds without a board.
#include <vector>

#include "core/GameSignals.h"
#include "core/RoundModel.h"
#include "engine/core/SignalBus.h"

namespace td::testing {

class AnnouncingRound final : public IRoundModel {
public:
    explicit AnnouncingRound(SignalBus& bus) : _bus(bus) {}
    void StartRound(GameType, const std::vector<GameElementModelPtr>& models) override {
        _bus.Fire(RoundStartingSignal{models, nullptr});
    }

private:
    SignalBus& _bus;
};

class OneRoundFactory final : public RoundModelFactory {
public:
    explicit OneRoundFactory(IRoundModel& round) : _round(round) {}
    IRoundModel& Create(GameType) override { return _round; }

private:
    IRoundModel& _round;
};

}  // namespace td::testing
