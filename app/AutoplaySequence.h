#pragma once
// Runs the autoplayer over one plan, or over "all": every game kind in turn (every set, every maze,
// every memory size, both pop-it boards, the grown-ups' corner), round after round, until the plan's
// rounds are played in total.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayPlan.h"
#include "app/Autoplayer.h"
#include "app/GrownUpFlow.h"

namespace td {

class AutoplaySequence {
public:
    AutoplaySequence(AutoplayPlan plan, GameApp& app, EngineHost& host, const RunStats& stats);
    // Once per frame, after the frame's update.
    void Update();
    bool Completed() const { return _completed; }
    bool Failed() const { return _failed; }
    // A single plan reports as the autoplayer does; "all" adds what it went through, and the
    // resident size each time another RssEveryRounds rounds are done (a soak's memory curve).
    static constexpr int RssEveryRounds = 100;
    nlohmann::json Report() const;

    // The plans "all" cycles through, each for one round.
    static std::vector<std::string> AllPlans(double mistakes);

private:
    void StartNext();

    AutoplayPlan _plan;
    GameApp& _app;
    EngineHost& _host;
    const RunStats& _stats;
    bool _all;
    std::vector<AutoplayPlan> _plans;
    size_t _next = 0;
    std::unique_ptr<Autoplayer> _current;
    std::unique_ptr<GrownUpFlow> _flow;  // a grown-up's visit instead of a game
    int _rounds = 0;
    int _actions = 0;
    int _plansPlayed = 0;
    std::vector<long> _rssKb;
    std::vector<std::string> _failures;
    static constexpr double RestLingerSeconds = 3;
    double _restSince = -1;
    bool _endedByRest = false;
    bool _completed = false;
    bool _failed = false;
};

}  // namespace td
