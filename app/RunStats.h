#pragma once
// Counts every game signal and the rounds started and finished per title, for the run report.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

#include "core/GameSignals.h"
#include "engine/core/SignalBus.h"

namespace td {

class RunStats {
public:
    explicit RunStats(SignalBus& bus);
    // Rounds that end without a finished signal (the full-screen games) are counted from here.
    void CountFinished(const Observable<RoundTitle>& finished);
    nlohmann::json Rounds() const;
    nlohmann::json Signals() const;
    int Finished(RoundTitle title) const;
    int FinishedTotal() const { return _finishedTotal; }

private:
    std::map<std::string, int> _signals;
    std::map<std::string, std::pair<int, int>> _rounds;  // started, finished
    std::optional<RoundTitle> _current;
    int _finishedTotal = 0;
    Subscriptions _subscriptions;
};

}  // namespace td
