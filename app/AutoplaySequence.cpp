/*
 * Steps a plan once per frame along one of three routes picked in the constructor: a GrownUpFlow,
 * a single Autoplayer, or for "all" a chain of Autoplayers, each replaced when it completes. For
 * "all" the counts of a finished player are added to running totals before it is replaced, and
 * Report adds those of the one still playing. A lone Autoplayer asks the host to quit by itself;
 * in a chain that is left to this class.
 */
#include "app/AutoplaySequence.h"

#include "app/GameApp.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/EngineHost.h"
#include "app/GameRegistry.h"
#include "engine/platform/Report.h"

namespace td {

std::vector<std::string> AutoplaySequence::AllPlans(double mistakes) {
    std::vector<std::string> games;
    for (auto& rules : RegisteredPlans())
        for (auto& plan : rules.everyPlan) games.push_back(plan);
    games.push_back("grownups");
    // Appended last, so these settings win over the same keys earlier in a plan: "numbers" with
    // mistakes 0.25 becomes "numbers,rounds=1,mistakes=0.25".
    for (auto& g : games) g += fmt::format(",rounds=1,mistakes={}", mistakes);
    return games;
}

AutoplaySequence::AutoplaySequence(AutoplayPlan plan, GameApp& app, EngineHost& host, const RunStats& stats)
    : _plan(std::move(plan)), _app(app), _host(host), _stats(stats), _all(_plan.game == "all") {
    // On this route _plans stays empty and _current null, so Update and Report have to deal with
    // _flow before they look at either.
    if (GrownUpFlow::IsFlow(_plan.game)) {
        _flow = std::make_unique<GrownUpFlow>(_plan, _app, _host);
        return;
    }
    if (!_all) {
        _plans.push_back(_plan);
    } else {
        for (auto& text : AllPlans(_plan.mistakes)) {
            std::string error;
            auto sub = ParseAutoplayPlan(text, error);
            TD_ASSERT(sub.has_value(), "every plan of 'all' must parse; fix AllPlans");
            _plans.push_back(*sub);
        }
        Log::Info("Autoplay: 'all' cycles through {} plans until {} rounds are played", _plans.size(), _plan.rounds);
    }
    StartNext();
}

void AutoplaySequence::StartNext() {
    // The last argument tells a player in a chain not to quit the host when its own plan ends,
    // which would cut "all" short after one plan.
    _current = std::make_unique<Autoplayer>(_plans[_next], _app, _host, _stats, !_all);
    // Wraps to the first plan after the last. The division needs a non-empty list: a single plan
    // is its own entry, and AllPlans adds at least "grownups".
    _next = (_next + 1) % _plans.size();
}

void AutoplaySequence::Update() {
    if (_flow && !_completed && !_failed) {
        _flow->Update();
        _completed = _flow->Completed();
        _failed = _flow->Failed();
        return;
    }
    if (_completed || _failed || !_current) return;
    // The daily limit ends play: the plan is done once the rest screen has been up a moment.
    if (_app.Resting()) {
        // A negative value means no rest seen yet. The first resting frame stores the time, and
        // the player is not stepped while the wait runs.
        if (_restSince < 0) _restSince = _host.Scheduler().Now();
        if (_host.Scheduler().Now() - _restSince < RestLingerSeconds) return;
        Log::Info("Autoplay: the rest screen is up; the plan ends here");
        _rounds += _current->RoundsPlayed();
        _actions += _current->Actions();
        _endedByRest = _completed = true;
        _host.Quit();
        return;
    }
    _current->Update();
    if (!_all) {
        _completed = _current->Completed();
        _failed = _current->Failed();
        return;
    }
    if (!_current->Completed() && !_current->Failed()) return;
    const int before = _rounds;
    _rounds += _current->RoundsPlayed();
    // Whole-number division shows when a multiple of 100 is passed: going from 99 to 100 rounds
    // changes 0 to 1 and takes a sample, going from 100 to 101 does not.
    if (_rounds / RssEveryRounds > before / RssEveryRounds) _rssKb.push_back(RunReport::CurrentRssKb());
    _actions += _current->Actions();
    ++_plansPlayed;
    if (_current->Failed()) {
        const nlohmann::json report = _current->Report();
        for (const auto& f : report["failures"]) _failures.push_back(report["plan"].get<std::string>() + ": " + f.get<std::string>());
        _failed = true;
        _host.Quit();
        return;
    }
    if (_rounds >= _plan.rounds) {
        Log::Info("Autoplay: 'all' completed: {} rounds over {} plans", _rounds, _plansPlayed);
        _completed = true;
        _host.Quit();
        return;
    }
    StartNext();
}

nlohmann::json AutoplaySequence::Report() const {
    if (_flow) return _flow->Report();
    if (!_all) return _current ? _current->Report() : nlohmann::json::object();
    int rounds = _rounds, actions = _actions;
    // Once the sequence has ended, _current still points at the last player, whose counts are
    // already in the totals; adding them again would count them twice.
    if (_current && !_completed && !_failed) {
        rounds += _current->RoundsPlayed();
        actions += _current->Actions();
    }
    return {{"plan", _plan.text}, {"completed", _completed}, {"actions", actions}, {"failures", _failures},
            {"rounds_played", rounds}, {"plans_played", _plansPlayed}, {"ended_by_rest", _endedByRest},
            {"rss_kb_every_100_rounds", _rssKb}};
}

}  // namespace td
