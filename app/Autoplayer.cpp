/*
 * Plays one plan through injected touches, as a finger would. A machine of phases goes from the
 * menu into a game, through its rounds and back out, while the game's driver chooses the moves
 * during play. Phases and drivers only queue gestures; Update sends the front one to the host a
 * step at a time and decides nothing new until it is over and the quiet time has passed. The
 * "grownups" plan has no driver and repeats its visits within the first phase. A phase that
 * outlasts its timeout fails the plan.
 */
#include "app/Autoplayer.h"

#include <fmt/format.h>

#include "app/GameApp.h"
#include "app/GameRegistry.h"
#include "app/RunStats.h"
#include "engine/core/Log.h"
#include "audio/settings/views/SettingsButton.h"
#include "engine/scene/Ui.h"
#include "engine/scene/ViewUtilities.h"

namespace td {

namespace {
constexpr double kTapSeconds = 0.05;
constexpr double kDragSeconds = 0.45;
}  // namespace

std::optional<GameType> Autoplayer::TypeOf(const std::string& game) {
    for (auto& rules : RegisteredPlans())
        if (rules.name == game) return rules.type;
    return std::nullopt;
}

// The initializers read _plan, not the parameter, which has been moved from; _plan must therefore
// stay declared ahead of the members computed from it. For "grownups" the fallback type serves
// only the default set and the log line.
Autoplayer::Autoplayer(AutoplayPlan plan, GameApp& app, EngineHost& host, const RunStats& stats, bool quitWhenDone)
    : _plan(std::move(plan)),
      _type(TypeOf(_plan.game).value_or(GameType::Shadows)),
      _app(app),
      _host(host),
      _stats(stats),
      _quitWhenDone(quitWhenDone),
      _grownups(_plan.game == "grownups") {
    // The first argument is taken as the set whatever it means to the game; the driver also
    // receives the full list and can read it its own way.
    _set = _plan.args.empty() ? app.DefaultSet(_type) : _plan.args[0];
    _phaseStarted = host.Scheduler().Now();  // a plan that follows another starts its clock now
    Log::Info("Autoplay: plan '{}': {} over {}, {} rounds", _plan.text, ToString(_type), _set, _plan.rounds);
    if (!_grownups)
        if (GameModule* module = app.ModuleOf(_type))
            _driver = module->MakeDriver(_type, AutoplayOrder{_plan.args, _set, _plan.mistakes, _plan.pops});
}

nlohmann::json Autoplayer::Report() const {
    nlohmann::json j = {{"plan", _plan.text}, {"completed", Completed()}, {"actions", _actions}, {"failures", _failures}};
    if (_driver) _driver->Report(j);
    return j;
}

// Phase changes go through here so that each phase gets a fresh timeout and the progress mark
// starts again from zero.
void Autoplayer::Enter(Phase phase) {
    _phase = phase;
    _doneAtProgress = 0;
    _phaseStarted = _host.Scheduler().Now();
}

// The Failed phase makes later Updates return at once. In a chain the host is left running, and
// the owner learns of the failure through Failed().
void Autoplayer::Fail(const std::string& why) {
    Log::Error("Autoplay: {}", why);
    _failures.push_back(why);
    Enter(Phase::Failed);
    if (_quitWhenDone) _host.Quit();
}

double Autoplayer::Now() const { return _host.Scheduler().Now(); }
Vec2 Autoplayer::ScreenSize() const { return _host.ScreenSize(); }
// Replaces the quiet time, even with a shorter one, whereas the end of a gesture can only lengthen
// it.
void Autoplayer::Pause(double seconds) { _quietUntil = Now() + seconds; }

void Autoplayer::Tap(Vec2 at) {
    ++_actions;
    // The clock starts when the gesture is queued, not when it reaches the front, so time spent
    // waiting behind another one counts towards its duration.
    _gestures.push_back({_host.Scheduler().Now(), kTapSeconds, [at](double) { return at; }});
}

void Autoplayer::Path(std::vector<Vec2> points, double seconds) {
    ++_actions;
    _gestures.push_back({_host.Scheduler().Now(), seconds, [points](double t) {
                             if (points.size() == 1) return points[0];
                             double x = t * static_cast<double>(points.size() - 1);
                             size_t i = std::min(points.size() - 2, static_cast<size_t>(x));
                             return Lerp(points[i], points[i + 1], static_cast<float>(x - static_cast<double>(i)));
                         }});
}

// The position is asked for again at each step, so the finger can track something that moves, and
// done can release it before the time is up.
void Autoplayer::Follow(double seconds, std::function<Vec2(double)> at, std::function<bool()> done) {
    ++_actions;
    _gestures.push_back({_host.Scheduler().Now(), seconds, std::move(at), false, std::move(done)});
}

void Autoplayer::RunGestures() {
    if (_gestures.empty()) return;
    auto& g = _gestures.front();
    double now = _host.Scheduler().Now();
    double t = g.duration > 0 ? std::min(1.0, (now - g.start) / g.duration) : 1;
    // The press goes out alone and the function returns, so the release comes in a later call even
    // if the duration has already passed, and the game gets a frame with the finger down.
    if (!g.downSent) {
        _host.InjectTouch(EngineHost::TouchKind::Down, g.at(0));
        g.downSent = true;
        return;
    }
    _host.InjectTouch(EngineHost::TouchKind::Move, g.at(t));
    if (t >= 1 || (g.done && g.done())) {
        _host.InjectTouch(EngineHost::TouchKind::Up, g.at(std::min(1.0, t)));
        // After the erase g no longer refers to this gesture, so nothing below may read it.
        _gestures.erase(_gestures.begin());
        _quietUntil = std::max(_quietUntil, now + 0.1);
    }
}

std::optional<Rect> Autoplayer::Tappable(const Node* node) const { return TappableRect(node); }

void Autoplayer::Update() {
    if (_phase == Phase::Done || _phase == Phase::Failed) return;
    double now = _host.Scheduler().Now();
    // Tested before gestures and quiet time, so neither can hold the timeout back.
    if (now - _phaseStarted > PhaseTimeoutSeconds) {
        if (_phase == Phase::Play)
            return Fail(fmt::format("no round finished for {:.0f} s ({} of {} done): the round cannot be won",
                                    PhaseTimeoutSeconds, std::max(0, RoundsDone() - _roundsAtStart), _plan.rounds));
        return Fail(fmt::format("stuck for {:.0f} s in step {} of the plan", PhaseTimeoutSeconds, static_cast<int>(_phase)));
    }
    RunGestures();
    if (Busy() || now < _quietUntil) return;
    if (_grownups) return PlayGrownUps(now);

    switch (_phase) {
        case Phase::ChooseKind:
            // A kind's screen may still be open; its back arrow is tapped first, because the
            // kind's button is looked for only on the top menu.
            if (_app.MenuKind()) {
                if (auto back = Tappable(_app.MenuBackButton(*_app.MenuKind()))) Tap(back->Center());
                return;
            }
            if (auto r = Tappable(_app.MenuKindButton(_type))) {
                Tap(r->Center());
                // The driver's counter need not start at zero, so the plan's rounds are counted
                // from this baseline.
                _roundsAtStart = RoundsDone();
                // A game with nothing to choose starts from its top-level button.
                Enter(_driver && _driver->Pick().choice.empty() ? Phase::Play : Phase::ChooseSet);
            }
            break;
        case Phase::ChooseSet:
            if (_app.MenuKind() != _type) return;
            if (ChooseOnKindScreen(now)) {
                _roundsAtStart = RoundsDone();
                Enter(Phase::Play);
            }
            break;
        case Phase::Play: {
            int done = RoundsDone() - _roundsAtStart;
            // Tested before GameRunning, so a finished plan moves on to Exit even if the game is
            // no longer running.
            if (done >= _plan.rounds) {
                Enter(Phase::Exit);
                return;
            }
            if (!GameRunning()) return;
            // Only a round finished since the last one counts as progress.
            if (done > _doneAtProgress) {
                _doneAtProgress = done;
                // Restarting the clock here makes the timeout a limit for one round, not for the
                // whole plan; moves that finish no round do not extend it.
                _phaseStarted = now;
            }
            if (_driver) _driver->Play(*this);
            break;
        }
        case Phase::Exit:
            if (!GameRunning()) {
                Enter(Phase::LeaveKind);
                return;
            }
            if (_exitTries >= 3) {
                // The three taps straddled window edges too often: the back key leaves as well.
                _host.InjectBackKey();
                // The back key bypasses Tap, which does the counting, so it is counted by hand.
                // _exitTries is not reset, so the key is pressed again about once a second until
                // the game has gone or the phase times out.
                ++_actions;
                _quietUntil = now + 1.0;
                return;
            }
            if (auto r = Tappable(_driver ? _driver->ExitButton() : nullptr)) {
                // One tap at a time, looking again before the next: a tap left over after the game
                // has gone would land on the menu (its back arrow, then a grown-ups' button).
                bool oneTap = _driver->ExitsAtOnce();
                Tap(r->Center());
                // Three taps, 0.1 s apart, make one try, or a single tap where the game exits at
                // once. The game then has 2 s to go before the next try.
                if (++_exitTaps >= (oneTap ? 1 : 3)) {
                    _exitTaps = 0;
                    ++_exitTries;
                    _quietUntil = now + 2.0;
                } else {
                    _quietUntil = now + 0.1;
                }
            }
            break;
        case Phase::LeaveKind:
            if (!_app.MenuKind()) {
                Log::Info("Autoplay: plan '{}' completed after {} actions", _plan.text, _actions);
                Enter(Phase::Done);
                if (_quitWhenDone) _host.Quit();
                return;
            }
            if (auto r = Tappable(_app.MenuBackButton(*_app.MenuKind()))) {
                Tap(r->Center());
                _quietUntil = now + 0.6;
            }
            break;
        case Phase::Done:
        case Phase::Failed: break;
    }
}

bool Autoplayer::GameRunning() const { return _driver && _driver->Running(); }

int Autoplayer::RoundsPlayed() const {
    if (_grownups) return _grownUpVisits;
    // While still choosing, the baseline may not be set yet, so the driver's count would include
    // rounds that are not this plan's.
    return _phase == Phase::ChooseKind || _phase == Phase::ChooseSet ? 0 : std::max(0, RoundsDone() - _roundsAtStart);
}

// The gear on the menu, the gate (sometimes answered wrong first, as a child would), the settings:
// music off and on again, then close. One visit is one round.
void Autoplayer::PlayGrownUps(double now) {
    // Each call takes one step, chosen from what is on screen: the settings first, then the gate,
    // then an open kind's screen, and the gear only when none of these is there. The phase stays
    // ChooseKind until the last visit is done.
    if (_phase != Phase::ChooseKind) return;
    auto& views = _app.Views();
    if (_grownUpVisits >= _plan.rounds) {
        Log::Info("Autoplay: plan '{}' completed after {} actions", _plan.text, _actions);
        Enter(Phase::Done);
        if (_quitWhenDone) _host.Quit();
        return;
    }
    const auto& settings = _app.SettingsView();
    if (views.IsShown(SettingsButton::PopupName) && settings.root) {
        // Two taps bring the switch back to where it stood, so a visit leaves the music setting as
        // it found it.
        if (_settingsTaps < 2) {
            if (auto r = Tappable(settings.music ? &settings.music->GetNode() : nullptr)) {
                Tap(r->Center());
                ++_settingsTaps;
                _quietUntil = now + 0.4;
            }
            return;
        }
        // Every other visit leaves by the back key, as a parent at a keyboard would.
        const bool byBackKey = _grownUpVisits % 2 == 1;
        // The close button must be tappable even when the back key will be used, so both ways of
        // leaving wait for the same moment.
        if (auto r = Tappable(settings.close ? &settings.close->GetNode() : nullptr)) {
            if (byBackKey) _host.InjectBackKey();
            else Tap(r->Center());
            _quietUntil = now + 0.8;
            ++_grownUpVisits;
            _settingsTaps = 0;
            _gateMistakeMade = false;
            // Each finished visit restarts the timeout, as a finished round does in a game.
            _phaseStarted = now;
        }
        return;
    }
    if (_app.Gate().IsShown().Value()) {
        const auto* gate = _app.GateView();
        if (!gate) return;
        int result = _app.Gate().Result().Value();
        // Allows one wrong answer per visit: once it is made this stays false until closing the
        // settings clears the flag, so the gate is then answered correctly.
        bool wrong = !_gateMistakeMade && _random.Value() < _plan.mistakes;
        for (Button* answer : gate->Answers()) {
            auto number = answer ? ParentalGates::LabelNumber(*answer) : std::nullopt;
            // Skips labels without a number and those of the kind not wanted. With the result 7
            // and labels 5 and 7, a wrong answer skips 7 and takes 5, a right one skips 5 and
            // takes 7.
            if (!number || (*number == result) == wrong) continue;
            if (auto r = Tappable(&answer->GetNode())) {
                _gateMistakeMade = _gateMistakeMade || wrong;
                // The right answer counts only when held; a wrong one at the touch.
                if (wrong) Tap(r->Center());
                else Path({r->Center()}, ParentalGatesModel::HoldSeconds + 0.25);
                _quietUntil = now + 0.8;
            }
            return;
        }
        return;
    }
    if (_app.MenuKind()) {
        if (auto back = Tappable(_app.MenuBackButton(*_app.MenuKind()))) Tap(back->Center());
        _quietUntil = now + 0.6;
        return;
    }
    if (auto r = Tappable(_app.SettingsButtonNode())) {
        Tap(r->Center());
        _quietUntil = now + 0.8;
    }
}

int Autoplayer::RoundsDone() const { return _driver ? _driver->RoundsDone() : 0; }

// Taps what the plan picks on the kind's screen, its options first; true once the game has been started.
bool Autoplayer::ChooseOnKindScreen(double now) {
    // Without a driver there is nothing to pick, so the phase waits here until its timeout.
    if (!_driver) return false;
    MenuPick pick = _driver->Pick();
    for (auto& name : pick.options) {
        Node* toggle = _app.MenuOption(_type, name);
        // Switches one option per call and returns, so the next call reads the toggle again before
        // going on. Options already on, or not found on the screen, are passed over.
        if (toggle && !toggle->RequireComponent<Toggle>().isOn.Value()) {
            if (auto r = Tappable(toggle)) {
                Tap(r->Center());
                _quietUntil = now + 0.3;
            }
            return false;
        }
    }
    auto r = Tappable(_app.MenuChoice(_type, pick.choice));
    // The choice cannot be tapped yet; false keeps the phase, and the next call tries again.
    if (!r) return false;
    Tap(r->Center());
    return true;
}

}  // namespace td
