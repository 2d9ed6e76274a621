#pragma once
// A grown-up's visit to one corner of the menu, played by synthetic touches as the autoplayer
// plays the games: the corner's button, the parental gate (answered rightly, or with `:wrong`
// wrongly), the screen behind it and its close. Plans:
//   settings[:wrong]       the gear: music switched off and on again, then closed
//   rate:STARS[:wrong]     the rating star: STARS (1-5) chosen, then Rate
//   parents[:wrong]        the parents' corner: opened, then closed
//   crosspromo[:wrong]     the sibling app's offer (its button shown as remote configuration would)
// With `:wrong` the run passes only if, after the wrong answer, no grown-up screen and no link opened.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayPlan.h"
#include "engine/core/Math.h"

namespace td {

class GameApp;
class EngineHost;
class Node;

class GrownUpFlow {
public:
    static constexpr double TimeoutSeconds = 60;
    static constexpr double WatchSeconds = 3;  // after a wrong answer: long enough for a screen to show

    // The plan's game names that are flows.
    static bool IsFlow(const std::string& game);

    GrownUpFlow(AutoplayPlan plan, GameApp& app, EngineHost& host);
    void Update();
    bool Completed() const { return _step == Step::Done; }
    bool Failed() const { return _step == Step::Failed; }
    nlohmann::json Report() const;

private:
    enum class Step { ToMenuTop, OpenCorner, AnswerGate, UseScreen, Close, WatchNothingOpens, Done, Failed };

    void Enter(Step step);
    void Fail(const std::string& why);
    void Tap(Vec2 at, double seconds = 0.05);  // a finger down for `seconds`, then lifted
    // True while a tap is under way (its finger is down).
    bool Touching();
    std::optional<Rect> Tappable(const Node* node) const;
    Node* CornerButton() const;
    const char* ScreenName() const;
    bool AnyGrownUpScreenShown() const;
    // One step of the screen's own use; true once it is done.
    bool UseScreen();

    AutoplayPlan _plan;
    GameApp& _app;
    EngineHost& _host;
    bool _wrong = false;
    int _stars = 0;
    Step _step = Step::ToMenuTop;
    double _stepStarted = 0;
    double _quietUntil = 0;
    std::optional<double> _liftAt;
    Vec2 _touchAt;
    int _screenTaps = 0;
    int _linksAtStart = 0;
    int _actions = 0;
    std::vector<std::string> _seen;  // grown-up screens that opened, in order
    std::vector<std::string> _failures;
};

}  // namespace td
