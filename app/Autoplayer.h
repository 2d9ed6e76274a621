#pragma once
// The built-in player: starts at the top-level menu, taps its way into the planned game, plays
// the planned rounds and leaves by the game's own exit, acting only through synthetic touches at
// screen positions (the path a finger takes). It reads model state only to decide where to touch.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayPlan.h"
#include "core/GameTypes.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace td {

class GameApp;
class EngineHost;
class RunStats;

class Autoplayer {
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
    void Tap(Vec2 at);
    void Path(std::vector<Vec2> points, double seconds);
    void RunGestures();
    void PlayPuzzle();
    void PlayScratch();
    void PlayMaze();
    void PlayMemory();
    void PlayNumbers();
    void PlayPopit(double now);
    void PlayGrownUps(double now);
    bool ChooseOnKindScreen(double now);
    int RoundsDone() const;
    bool GameRunning() const;
    std::optional<Rect> TappableRect(void* node) const;

    AutoplayPlan _plan;
    GameType _type;
    std::string _set;
    GameApp& _app;
    EngineHost& _host;
    const RunStats& _stats;
    Random _random{20261223};
    // Pop-it: push through, turn over, push back, tilt; then the round is done.
    enum class PopitStep { Pop, Turn, PushBack, Tilt, Done };
    PopitStep _popitStep = PopitStep::Pop;
    int _popitPushed = 0;
    int _popitRounds = 0;
    std::set<size_t> _popitPressed;  // bubbles this go pushed, to push back after the turn
    bool _popitSlid = false;
    bool _quitWhenDone = true;
    bool _grownups = false;  // the gear, the gate and the settings instead of a game
    int _grownUpVisits = 0;
    int _settingsTaps = 0;
    bool _gateMistakeMade = false;
    int _doneAtProgress = 0;  // rounds done when progress was last seen in Play
    Phase _phase = Phase::ChooseKind;
    double _phaseStarted = 0;
    double _quietUntil = 0;
    int _finishedAtStart = 0;
    int _actions = 0;
    int _exitTries = 0;
    int _exitTaps = 0;
    std::vector<std::string> _failures;
    std::vector<Gesture> _gestures;
    const void* _lastMain = nullptr;
    bool _mistakeMade = false;
    const void* _mazeWalked = nullptr;   // the maze round whose path was dragged
    const void* _basketPlayed = nullptr;  // the maze round whose sparks the basket chased
    int _mazesAtStart = 0;
    int _roundsAtStart = 0;
    const void* _numbersBoard = nullptr;  // the spawn whose answer may start with a wrong key
    const void* _memoryBoard = nullptr;   // the board whose cards _seen remembers
    std::map<size_t, std::string> _seen;  // card place -> picture, as the player saw them turned
};

}  // namespace td
