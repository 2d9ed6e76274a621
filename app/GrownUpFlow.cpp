/*
 * Plays one visit to a grown-ups' corner as a state machine that Update advances, finding buttons
 * through the app and touching them through the host. A right answer leads from the menu's top
 * through the gate to the screen, its use and its close; a wrong one leads to a watch that nothing
 * opens. Each tap holds the machine still until the finger is lifted and a short pause has passed,
 * so a step may tap and move on in the same call. Both endings, success and failure, quit the
 * host, and Report sums up the run.
 */
#include "app/GrownUpFlow.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/GameApp.h"
#include "audio/settings/views/SettingsButton.h"
#include "engagement/parents/views/ParentsPresenters.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engagement/rateapp/RateAppModel.h"
#include "engine/core/Log.h"
#include "engine/scene/DrawList.h"

namespace td {

namespace {
// The touch for a wrong answer, far shorter than the hold that a right one needs.
constexpr double kTapSeconds = 0.05;
constexpr int kFinger = EngineHost::AutoplayFinger + 1;  // apart from the autoplayer's and a script's

// The screens that must stay shut after a wrong answer, and the ones the report lists when seen. A
// grown-up screen missing here would go unnoticed by both.
const char* const kGrownUpScreens[] = {SettingsButton::PopupName, RateAppModel::PopupName, ForMomsPresenter::ViewName,
                                       ThanksPopupWithReview::PopupName, QuillobardOffer::ViewName};
}  // namespace

bool GrownUpFlow::IsFlow(const std::string& game) {
    return game == "settings" || game == "rate" || game == "parents" || game == "crosspromo";
}

GrownUpFlow::GrownUpFlow(AutoplayPlan plan, GameApp& app, EngineHost& host)
    : _plan(std::move(plan)), _app(app), _host(host) {
    TD_ASSERT(IsFlow(_plan.game), "a grown-up flow plays settings, rate, parents or crosspromo");
    // The word is looked for in the last argument, so it can follow the stars: with arguments "4"
    // and "wrong", _stars is 4 and _wrong is true.
    _wrong = !_plan.args.empty() && _plan.args.back() == "wrong";
    // A rate plan must have its number first: at() throws when there is no argument, and stoi when
    // it is not a number.
    if (_plan.game == "rate") _stars = std::stoi(_plan.args.at(0));
    if (auto* grownUps = _app.GrownUpServices()) {
        // The opener's count runs for the whole app, so the flow compares against its value at the
        // start.
        _linksAtStart = grownUps->LinksOpened();
        // The offer's button shows only while remote configuration has it on: switch it on as that would.
        if (_plan.game == "crosspromo") grownUps->Promo().FeatureEnabledInRemoteConfig.Set(true);
    }
    _stepStarted = _host.Scheduler().Now();
}

// Every change of step goes through here because it also restarts the clock that the timeout and
// the wrong-answer watch measure from.
void GrownUpFlow::Enter(Step step) {
    _step = step;
    _stepStarted = _host.Scheduler().Now();
}

void GrownUpFlow::Fail(const std::string& why) {
    Log::Error("Autoplay: plan '{}' failed: {}", _plan.text, why);
    _failures.push_back(why);
    Enter(Step::Failed);
    _host.Quit();
}

// Only puts the finger down. The lift comes from a later Touching call, so Update must keep
// running for the tap to finish.
void GrownUpFlow::Tap(Vec2 at, double seconds) {
    ++_actions;
    _touchAt = at;
    _host.InjectTouch(EngineHost::TouchKind::Down, at, kFinger);
    _liftAt = _host.Scheduler().Now() + seconds;
}

// Also returns true on the call that lifts the finger, so no step acts in that same update. The
// 0.6 s pause set here then gives the screen time to react before the next tap.
bool GrownUpFlow::Touching() {
    if (!_liftAt) return false;
    if (_host.Scheduler().Now() < *_liftAt) return true;
    _host.InjectTouch(EngineHost::TouchKind::Up, _touchAt, kFinger);
    _liftAt.reset();
    _quietUntil = _host.Scheduler().Now() + 0.6;
    return true;
}

// Gives the node's screen rectangle only when a touch could work now: active, interactable, almost
// fully opaque and of some size. Callers treat an empty result as "not yet" and try again on the
// next update, which is how the flow waits out a fade.
std::optional<Rect> GrownUpFlow::Tappable(const Node* node) const {
    if (!node || !node->ActiveInHierarchy() || !GroupInteractable(*node) || GroupAlpha(*node) < 0.99f) return std::nullopt;
    auto* rt = node->GetComponent<RectTransform>();
    auto* canvas = CanvasOf(*node);
    if (!rt || !canvas) return std::nullopt;
    if (auto* button = node->GetComponent<Button>(); button && !button->Interactable()) return std::nullopt;
    const Rect r = ScreenRectOf(*rt, *canvas);
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

// The last return needs no test of its own, since the constructor asserts that the game is one of
// the four flows.
Node* GrownUpFlow::CornerButton() const {
    auto* grownUps = _app.GrownUpServices();
    if (_plan.game == "settings") return _app.SettingsButtonNode();
    if (!grownUps) return nullptr;
    if (_plan.game == "rate") return grownUps->RateButtonNode();
    if (_plan.game == "parents") return grownUps->ParentsButtonNode();
    return grownUps->PromoButtonNode();
}

const char* GrownUpFlow::ScreenName() const {
    if (_plan.game == "settings") return SettingsButton::PopupName;
    if (_plan.game == "rate") return RateAppModel::PopupName;
    if (_plan.game == "parents") return ForMomsPresenter::ViewName;
    return QuillobardOffer::ViewName;
}

bool GrownUpFlow::AnyGrownUpScreenShown() const {
    return std::any_of(std::begin(kGrownUpScreens), std::end(kGrownUpScreens),
                       [this](const char* name) { return _app.Views().IsShown(name); });
}

// Makes at most one tap per call and counts it in _screenTaps. For settings, the first two
// successful calls tap music and the next returns true; parents and crosspromo have no taps, so
// they are done at once.
bool GrownUpFlow::UseScreen() {
    auto node = [](auto* component) -> Node* { return component ? &component->GetNode() : nullptr; };
    std::vector<Node*> taps;
    if (_plan.game == "settings") {
        const auto& view = _app.SettingsView();
        taps = {node(view.music), node(view.music)};  // off and on again: the parent's switch as it was
    } else if (_plan.game == "rate") {
        const auto& view = _app.GrownUpServices()->RateView();
        // Stars count from 1 and the buttons from 0, so 4 stars taps index 3; at() throws for a
        // number with no button.
        taps = {node(view.starButtons.at(static_cast<size_t>(_stars - 1)))};
    }
    if (_screenTaps >= static_cast<int>(taps.size())) return true;
    if (auto r = Tappable(taps[static_cast<size_t>(_screenTaps)])) {
        Tap(r->Center());
        ++_screenTaps;
    }
    return false;
}

void GrownUpFlow::Update() {
    if (_step == Step::Done || _step == Step::Failed) return;
    const double now = _host.Scheduler().Now();
    // The limit is per step, not for the whole visit, and it also covers waiting for a locked gate
    // or a button that never becomes tappable.
    if (now - _stepStarted > TimeoutSeconds)
        return Fail(fmt::format("stuck for {:.0f} s in step {} of the flow", TimeoutSeconds, static_cast<int>(_step)));
    if (Touching() || now < _quietUntil) return;
    auto* grownUps = _app.GrownUpServices();
    // Runs before the switch, so a screen that WatchNothingOpens finds open is already in _seen
    // when its failure message reads the last entry. A name is added once, however long its screen
    // stays up.
    for (const char* name : kGrownUpScreens)
        if (_app.Views().IsShown(name) && std::find(_seen.begin(), _seen.end(), name) == _seen.end()) _seen.push_back(name);
    auto& gate = _app.Gate();

    switch (_step) {
        case Step::ToMenuTop:
            // A kind's screen is open, so its back button is pressed until the menu reports no
            // kind.
            if (_app.MenuKind()) {
                if (auto back = Tappable(_app.MenuBackButton(*_app.MenuKind()))) Tap(back->Center());
                return;
            }
            Enter(Step::OpenCorner);
            return;
        case Step::OpenCorner:
            // A gate locked by an earlier wrong answer opens again only once its clock has run out.
            if (gate.LockSecondsLeft().Value() > 0) return;
            if (auto r = Tappable(CornerButton())) {
                Tap(r->Center());
                Enter(Step::AnswerGate);
            }
            return;
        case Step::AnswerGate: {
            if (!gate.IsShown().Value()) return;
            const auto* view = _app.GateView();
            if (!view) return;
            const int result = gate.Result().Value();
            for (Button* answer : view->Answers()) {
                auto number = answer ? ParentalGates::LabelNumber(*answer) : std::nullopt;
                // Skips labels without a number and those that don't suit the plan. With a result
                // of 7, a right plan skips 5 and takes 7, while a wrong plan skips 7 and takes the
                // first other number.
                if (!number || (*number == result) == _wrong) continue;
                if (auto r = Tappable(&answer->GetNode())) {
                    // The right answer counts only when held; a wrong one at the touch.
                    Tap(r->Center(), _wrong ? kTapSeconds : ParentalGatesModel::HoldSeconds + 0.25);
                    Enter(_wrong ? Step::WatchNothingOpens : Step::UseScreen);
                }
                return;
            }
            return;
        }
        case Step::UseScreen:
            if (!_app.Views().IsShown(ScreenName())) return;
            if (UseScreen()) Enter(Step::Close);
            return;
        case Step::Close: {
            // The gate must be gone as well as the screen. Until both are, each update past the
            // quiet time tries the close button again; for the rating, that is its Rate button.
            if (!_app.Views().IsShown(ScreenName()) && !gate.IsShown().Value()) {
                Log::Info("Autoplay: plan '{}' completed after {} actions", _plan.text, _actions);
                Enter(Step::Done);
                _host.Quit();
                return;
            }
            const Node* close = nullptr;
            if (_plan.game == "settings") close = _app.SettingsView().close ? &_app.SettingsView().close->GetNode() : nullptr;
            else if (_plan.game == "rate") close = grownUps->RateView().rate ? &grownUps->RateView().rate->GetNode() : nullptr;
            else if (_plan.game == "parents") close = grownUps->CornerView() ? &grownUps->CornerView()->close->GetNode() : nullptr;
            else close = grownUps->PromoView().close ? &grownUps->PromoView().close->GetNode() : nullptr;
            if (auto r = Tappable(close)) Tap(r->Center());
            return;
        }
        case Step::WatchNothingOpens:
            if (AnyGrownUpScreenShown()) return Fail(fmt::format("'{}' opened after a wrong answer", _seen.back()));
            if (grownUps && grownUps->LinksOpened() != _linksAtStart) return Fail("a link opened after a wrong answer");
            // Measured from the moment the wrong answer was touched, because Enter followed the
            // tap at once.
            if (now - _stepStarted < WatchSeconds) return;
            Log::Info("Autoplay: plan '{}' completed: the wrong answer opened nothing", _plan.text);
            Enter(Step::Done);
            _host.Quit();
            return;
        case Step::Done:
        case Step::Failed: return;
    }
}

// The gate entry tells which answer the plan called for, not whether the flow got as far as giving
// it.
nlohmann::json GrownUpFlow::Report() const {
    const int links = _app.GrownUpServices() ? _app.GrownUpServices()->LinksOpened() - _linksAtStart : 0;
    return {{"plan", _plan.text}, {"completed", Completed()}, {"actions", _actions}, {"failures", _failures},
            {"gate", _wrong ? "wrong" : "right"}, {"screens_opened", _seen}, {"links_opened", links}};
}

}  // namespace td
