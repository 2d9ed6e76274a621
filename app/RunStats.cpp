/*
 * Keeps running tallies fed by bus subscriptions and turns them into JSON on request. Started
 * rounds come from the bus; finished ones come from the bus or from observables given to
 * CountFinished. The handlers hold this object's address, so it must stay in place while
 * subscribed.
 */
#include "app/RunStats.h"

namespace td {

RunStats::RunStats(SignalBus& bus) {
    auto count = [this](const char* name) { return [this, name] { ++_signals[name]; }; };
    _subscriptions += bus.Subscribe<CorrectAnswerSignal>(count("CorrectAnswerSignal"));
    _subscriptions += bus.Subscribe<IncorrectAnswerSignal>(count("IncorrectAnswerSignal"));
    _subscriptions += bus.Subscribe<GameInterruptedSignal>(count("GameInterruptedSignal"));
    _subscriptions += bus.Subscribe<RoundStartingSignal>(count("RoundStartingSignal"));
    _subscriptions += bus.Subscribe<RoundResultsShownSignal>(count("RoundResultsShownSignal"));
    _subscriptions += bus.Subscribe<StartShowingRoundResultsSignal>(count("StartShowingRoundResultsSignal"));
    _subscriptions += bus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& s) {
        ++_signals["RoundStartedSignal"];
        _current = s.Title;
        ++_rounds[std::string(ToString(s.Title))].first;
    });
    _subscriptions += bus.Subscribe<RoundFinishedSignal>([this] {
        ++_signals["RoundFinishedSignal"];
        ++_finishedTotal;
        // The title arrives 2 s into a round; a round finishes far later, so the last title is its own.
        if (_current) ++_rounds[std::string(ToString(*_current))].second;
    });
}

void RunStats::CountFinished(const Observable<RoundTitle>& finished) {
    // Touches neither the started count nor FinishedTotal, which follow the bus alone.
    _subscriptions += finished.Subscribe([this](const RoundTitle& title) { ++_rounds[std::string(ToString(title))].second; });
}

nlohmann::json RunStats::Rounds() const {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [title, counts] : _rounds) j[title] = {{"started", counts.first}, {"finished", counts.second}};
    return j;
}

nlohmann::json RunStats::Signals() const {
    nlohmann::json j = nlohmann::json::object();
    // Only signals that occurred have an entry, so a missing name means zero.
    for (auto& [name, n] : _signals) j[name] = n;
    return j;
}

int RunStats::Finished(RoundTitle title) const {
    auto it = _rounds.find(std::string(ToString(title)));
    // Looks the title up without adding it, so asking leaves the report unchanged.
    return it == _rounds.end() ? 0 : it->second.second;
}

}  // namespace td
