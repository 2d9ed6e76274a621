#pragma once
// The built-in player: starts at the top-level menu, taps its way into the planned game, plays
// the planned rounds and leaves by the game's own exit, acting only through synthetic touches at
// screen positions (the path a finger takes). It reads model state only to decide where to touch.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayPlan.h"
#include "core/GameModule.h"
#include "core/GameTypes.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace td {

class GameApp;
class EngineHost;
class RunStats;

class Autoplayer final : private AutoplayHand {
public:
    static constexpr double PhaseTimeoutSeconds = 90;

    // With quitWhenDone the app quits once the plan is played (or has failed).
    Autoplayer(AutoplayPlan plan, GameApp& app, EngineHost& host, const RunStats& stats, bool quitWhenDone = true);
    // Called once per frame, after the frame's update.
    void Update();
    bool Completed() const { return _phase == Phase::Done; }
    bool Failed() const { return _phase == Phase::Failed; }
    nlohmann::json Report() const;
    // Rounds (boards, mazes, answers, visits to the grown-ups' corner) finished under this plan.
    int RoundsPlayed() const;
    int Actions() const { return _actions; }

    // The game type a plan's game name stands for.
    static std::optional<GameType> TypeOf(const std::string& game);

private:
    enum class Phase { ChooseKind, ChooseSet, Play, Exit, LeaveKind, Done, Failed };
    struct Gesture {
        double start, duration;
        std::function<Vec2(double)> at;  // position at 0..1 of the duration
        bool downSent = false;
        std::function<bool()> done = {};  // ends a following gesture early
    };

    void Enter(Phase phase);
    void Fail(const std::string& why);
    bool Busy() const { return !_gestures.empty(); }
    void RunGestures();
    void PlayGrownUps(double now);
    bool ChooseOnKindScreen(double now);
    int RoundsDone() const;
    bool GameRunning() const;

    // The hand a game's driver plays with.
    double Now() const override;
    Vec2 ScreenSize() const override;
    void Tap(Vec2 at) override;
    void Path(std::vector<Vec2> points, double seconds) override;
    void Follow(double seconds, std::function<Vec2(double)> at, std::function<bool()> done) override;
    void Pause(double seconds) override;
    std::optional<Rect> Tappable(const Node* node) const override;
    double Roll() override { return _random.Value(); }
    int Range(int from, int to) override { return _random.Range(from, to); }

    AutoplayPlan _plan;
    GameType _type;
    std::string _set;
    GameApp& _app;
    EngineHost& _host;
    const RunStats& _stats;
    Random _random{20261223};
    std::unique_ptr<AutoplayDriver> _driver;  // none for the grown-ups' corner
    bool _quitWhenDone = true;
    bool _grownups = false;  // the gear, the gate and the settings instead of a game
    int _grownUpVisits = 0;
    int _settingsTaps = 0;
    bool _gateMistakeMade = false;
    int _doneAtProgress = 0;  // rounds done when progress was last seen in Play
    Phase _phase = Phase::ChooseKind;
    double _phaseStarted = 0;
    double _quietUntil = 0;
    int _actions = 0;
    int _exitTries = 0;
    int _exitTaps = 0;
    std::vector<std::string> _failures;
    std::vector<Gesture> _gestures;
    int _roundsAtStart = 0;
};

}  // namespace td
