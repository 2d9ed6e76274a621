#include "app/Autoplayer.h"

#include <fmt/format.h>

#include "app/GameApp.h"
#include "app/RunStats.h"
#include "engine/core/Log.h"
#include "audio/settings/views/SettingsButton.h"
#include "engine/scene/Ui.h"

namespace td {

namespace {
constexpr double kTapSeconds = 0.05;
constexpr double kDragSeconds = 0.45;
}  // namespace

std::optional<GameType> Autoplayer::TypeOf(const std::string& game) {
    if (game == "shadows") return GameType::Shadows;
    if (game == "halves") return GameType::Halves;
    if (game == "feed") return GameType::Feed;
    if (game == "houses") return GameType::Houses;
    if (game == "scratch") return GameType::ScratchPictureDrawing;
    if (game == "maze") return GameType::Maze;
    if (game == "memory") return GameType::Memory;
    if (game == "numbers") return GameType::NumbersLearning;
    if (game == "popit") return GameType::Popit;
    return std::nullopt;
}

Autoplayer::Autoplayer(AutoplayPlan plan, GameApp& app, EngineHost& host, const RunStats& stats, bool quitWhenDone)
    : _plan(std::move(plan)),
      _type(TypeOf(_plan.game).value_or(GameType::Shadows)),
      _app(app),
      _host(host),
      _stats(stats),
      _quitWhenDone(quitWhenDone),
      _grownups(_plan.game == "grownups") {
    _set = _plan.args.empty() ? app.DefaultSet(_type) : _plan.args[0];
    _phaseStarted = host.Scheduler().Now();  // a plan that follows another starts its clock now
    Log::Info("Autoplay: plan '{}': {} over {}, {} rounds", _plan.text, ToString(_type), _set, _plan.rounds);
}

nlohmann::json Autoplayer::Report() const {
    nlohmann::json j = {{"plan", _plan.text}, {"completed", Completed()}, {"actions", _actions}, {"failures", _failures}};
    if (_type == GameType::Maze) j["basket_catches"] = _app.BasketCatches();
    if (_type == GameType::Popit) j["pops"] = _popitPushed;
    return j;
}

void Autoplayer::Enter(Phase phase) {
    _phase = phase;
    _doneAtProgress = 0;
    _phaseStarted = _host.Scheduler().Now();
}

void Autoplayer::Fail(const std::string& why) {
    Log::Error("Autoplay: {}", why);
    _failures.push_back(why);
    Enter(Phase::Failed);
    if (_quitWhenDone) _host.Quit();
}

void Autoplayer::Tap(Vec2 at) {
    ++_actions;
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

void Autoplayer::RunGestures() {
    if (_gestures.empty()) return;
    auto& g = _gestures.front();
    double now = _host.Scheduler().Now();
    double t = g.duration > 0 ? std::min(1.0, (now - g.start) / g.duration) : 1;
    if (!g.downSent) {
        _host.InjectTouch(EngineHost::TouchKind::Down, g.at(0));
        g.downSent = true;
        return;
    }
    _host.InjectTouch(EngineHost::TouchKind::Move, g.at(t));
    if (t >= 1 || (g.done && g.done())) {
        _host.InjectTouch(EngineHost::TouchKind::Up, g.at(std::min(1.0, t)));
        _gestures.erase(_gestures.begin());
        _quietUntil = std::max(_quietUntil, now + 0.1);
    }
}

std::optional<Rect> Autoplayer::TappableRect(void* nodePtr) const {
    auto* node = static_cast<Node*>(nodePtr);
    if (!node || !node->ActiveInHierarchy() || !GroupInteractable(*node) || GroupAlpha(*node) < 0.99f) return std::nullopt;
    auto* rt = node->GetComponent<RectTransform>();
    auto* canvas = CanvasOf(*node);
    if (!rt || !canvas) return std::nullopt;
    if (auto* button = node->GetComponent<Button>(); button && !button->Interactable()) return std::nullopt;
    Rect r = ScreenRectOf(*rt, *canvas);
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

void Autoplayer::Update() {
    if (_phase == Phase::Done || _phase == Phase::Failed) return;
    double now = _host.Scheduler().Now();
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
            if (_app.MenuKind()) {
                if (auto back = TappableRect(_app.MenuBackButton(*_app.MenuKind()))) Tap(back->Center());
                return;
            }
            if (auto r = TappableRect(_app.MenuKindButton(_type))) {
                Tap(r->Center());
                _roundsAtStart = RoundsDone();
                // The counting game starts from its top-level button: nothing to choose.
                Enter(_type == GameType::NumbersLearning ? Phase::Play : Phase::ChooseSet);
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
            if (done >= _plan.rounds) {
                Enter(Phase::Exit);
                return;
            }
            if (!GameRunning()) return;
            // Only a round finished since the last one counts as progress.
            if (done > _doneAtProgress) {
                _doneAtProgress = done;
                _phaseStarted = now;
            }
            if (_type == GameType::ScratchPictureDrawing) PlayScratch();
            else if (_type == GameType::Maze) PlayMaze();
            else if (_type == GameType::Memory) PlayMemory();
            else if (_type == GameType::NumbersLearning) PlayNumbers();
            else if (_type == GameType::Popit) PlayPopit(now);
            else PlayPuzzle();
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
                ++_actions;
                _quietUntil = now + 1.0;
                return;
            }
            if (auto r = TappableRect(_app.GameExitButton(_type))) {
                // One tap at a time, looking again before the next: a tap left over after the game
                // has gone would land on the menu (its back arrow, then a grown-ups' button).
                bool oneTap = _type == GameType::Maze || _type == GameType::Memory || _type == GameType::NumbersLearning ||
                              _type == GameType::Popit;
                Tap(r->Center());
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
            if (auto r = TappableRect(_app.MenuBackButton(*_app.MenuKind()))) {
                Tap(r->Center());
                _quietUntil = now + 0.6;
            }
            break;
        case Phase::Done:
        case Phase::Failed: break;
    }
}

void Autoplayer::PlayPuzzle() {
    auto& round = _app.Scope().puzzleRoundModel;
    auto& draggable = _app.Scope().draggableElementModel;
    auto main = round.CurrentMainElement();
    auto element = TappableRect(_app.DraggableNode());
    if (!main || !element || !draggable.IsReady().Value() || !_app.DraggableShown()) return;
    if (main.get() != _lastMain) {
        _lastMain = main.get();
        _mistakeMade = false;
    }
    auto zones = _app.Zones();
    CheckerFactory checkers;
    auto checker = checkers.Create(_app.Scope().gameModel.GameType().value_or(GameType::Shadows));
    std::optional<Rect> right, wrong;
    for (auto& [node, model] : zones) {
        auto r = TappableRect(node);
        if (!r || model->Mode.Value() == DropZoneModel::DropZoneMode::Hidden) continue;
        if (checker->IsCorrect(*model, main)) {
            if (!right || model->GameEllement.Value() == main) right = r;
        } else if (!wrong) {
            wrong = r;
        }
    }
    if (!right) return;
    Vec2 from = element->Center();
    // Up the free middle first, then across: a straight line could graze another zone on the way.
    auto route = [from](Vec2 to) { return std::vector<Vec2>{from, {from.x, to.y}, to}; };
    if (!_mistakeMade && wrong && _random.Value() < _plan.mistakes) {
        _mistakeMade = true;
        Path(route(wrong->Center()), kDragSeconds);
        _quietUntil = _host.Scheduler().Now() + kDragSeconds + 0.5;  // the element flies back
        return;
    }
    _mistakeMade = true;
    Path(route(right->Center()), kDragSeconds);
    _quietUntil = _host.Scheduler().Now() + kDragSeconds + 0.3;
}

void Autoplayer::PlayScratch() {
    auto picture = TappableRect(_app.ScratchPictureNode());
    if (!picture || !_app.ScratchWaiting()) return;
    // Rub in rows from top to bottom; now and then lift too early, as a child does.
    bool early = _random.Value() < _plan.mistakes;
    std::vector<Vec2> points;
    const int rows = early ? 2 : 9;
    for (int row = 0; row <= rows; ++row) {
        float y = picture->y + picture->h * (static_cast<float>(row) + 0.5f) / 10.0f;
        bool leftToRight = row % 2 == 0;
        points.push_back({leftToRight ? picture->x - 10 : picture->x + picture->w + 10, y});
        points.push_back({leftToRight ? picture->x + picture->w + 10 : picture->x - 10, y});
    }
    Path(points, early ? 0.6 : 3.0);
    _quietUntil = _host.Scheduler().Now() + (early ? 0.6 : 3.0) + 0.5;
}

}  // namespace td

namespace td {

bool Autoplayer::GameRunning() const {
    switch (_type) {
        case GameType::Maze: return _app.MazeActive();
        case GameType::Memory: return _app.Memory().IsActive().Value();
        case GameType::NumbersLearning: return _app.Numbers().IsActive().Value();
        case GameType::Popit: return _app.Popit().IsActive().Value();
        default: return _app.Scope().gameModel.IsRunning().Value();
    }
}

int Autoplayer::RoundsPlayed() const {
    if (_grownups) return _grownUpVisits;
    return _phase == Phase::ChooseKind || _phase == Phase::ChooseSet ? 0 : std::max(0, RoundsDone() - _roundsAtStart);
}

// The gear on the menu, the gate (sometimes answered wrong first, as a child would), the settings:
// music off and on again, then close. One visit is one round.
void Autoplayer::PlayGrownUps(double now) {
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
        if (_settingsTaps < 2) {
            if (auto r = TappableRect(settings.music ? &settings.music->GetNode() : nullptr)) {
                Tap(r->Center());
                ++_settingsTaps;
                _quietUntil = now + 0.4;
            }
            return;
        }
        // Every other visit leaves by the back key, as a parent at a keyboard would.
        const bool byBackKey = _grownUpVisits % 2 == 1;
        if (auto r = TappableRect(settings.close ? &settings.close->GetNode() : nullptr)) {
            if (byBackKey) _host.InjectBackKey();
            else Tap(r->Center());
            _quietUntil = now + 0.8;
            ++_grownUpVisits;
            _settingsTaps = 0;
            _gateMistakeMade = false;
            _phaseStarted = now;
        }
        return;
    }
    if (_app.Gate().IsShown().Value()) {
        const auto* gate = _app.GateView();
        if (!gate) return;
        int result = _app.Gate().Result().Value();
        bool wrong = !_gateMistakeMade && _random.Value() < _plan.mistakes;
        for (Button* answer : gate->Answers()) {
            auto number = answer ? ParentalGates::LabelNumber(*answer) : std::nullopt;
            if (!number || (*number == result) == wrong) continue;
            if (auto r = TappableRect(&answer->GetNode())) {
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
        if (auto back = TappableRect(_app.MenuBackButton(*_app.MenuKind()))) Tap(back->Center());
        _quietUntil = now + 0.6;
        return;
    }
    if (auto r = TappableRect(_app.SettingsButtonNode())) {
        Tap(r->Center());
        _quietUntil = now + 0.8;
    }
}

int Autoplayer::RoundsDone() const {
    switch (_type) {
        case GameType::Maze: return _app.MazesCompleted();
        case GameType::Memory: return _app.MemoryBoardsCompleted();
        case GameType::NumbersLearning: return _app.NumbersRoundsCompleted();
        case GameType::Popit: return _popitRounds;
        default: return _stats.FinishedTotal();
    }
}

// Taps what the plan picks on the kind's screen; true once the game has been started.
bool Autoplayer::ChooseOnKindScreen(double now) {
    Node* button = nullptr;
    if (_type == GameType::Maze) {
        button = _app.MenuMazeButton(_plan.args[0], _plan.args[1]);
    } else if (_type == GameType::Popit) {
        button = _app.MenuPopitButton(_plan.args[0]);
    } else if (_type == GameType::Memory) {
        auto size = static_cast<MemoryGameSize>(std::stoi(_plan.args[1]));
        Node* toggle = _app.MenuMemorySize(size);
        if (toggle && !toggle->RequireComponent<Toggle>().isOn.Value()) {
            if (auto r = TappableRect(toggle)) {
                Tap(r->Center());
                _quietUntil = now + 0.3;
            }
            return false;
        }
        button = _app.MenuSetButton(_type, _set);
    } else {
        button = _app.MenuSetButton(_type, _set);
    }
    auto r = TappableRect(button);
    if (!r) return false;
    Tap(r->Center());
    return true;
}

void Autoplayer::PlayNumbers() {
    double now = _host.Scheduler().Now();
    const auto& screen = _app.NumbersView();
    auto* presenter = screen.Presenter();
    if (!presenter) return;
    using State = NumbersRoundPresenter::State;
    auto boxes = screen.Boxes();
    if (presenter->CurrentState() == State::WaitAllOpened) {
        // Open the landed boxes one by one, as a child taps them.
        for (auto& box : boxes) {
            if (box->CurrentState().Value() != Parachute::State::BoxClosed) continue;
            if (auto at = screen.BoxOnScreen(*box)) {
                Tap(*at);
                _quietUntil = now + 0.4;
            }
            return;
        }
        return;
    }
    if (presenter->CurrentState() != State::WaitCorrectNumber || boxes.empty()) return;
    int right = static_cast<int>(boxes.size());
    int key = right;
    if (_numbersBoard != boxes.front().get()) {
        _numbersBoard = boxes.front().get();
        if (_random.Value() < _plan.mistakes) key = right == 1 ? 2 : right - 1;
    }
    if (auto r = TappableRect(screen.KeyNode(key))) {
        Tap(r->Center());
        _quietUntil = now + 0.5;
    }
}

void Autoplayer::PlayPopit(double now) {
    const auto& screen = _app.PopitView();
    const size_t count = screen.BubbleCount();
    if (count == 0) return;
    // The toy keeps its state between visits, so the player counts its own presses, not a side.
    switch (_popitStep) {
        case PopitStep::Pop: {
            if (_popitPressed.size() >= std::min<size_t>(static_cast<size_t>(_plan.pops), count)) {
                _popitPushed = static_cast<int>(_popitPressed.size());
                _popitStep = PopitStep::Turn;
                return;
            }
            std::vector<size_t> free;
            for (size_t i = 0; i < count; ++i)
                if (screen.IsBubblePushable(i) && !_popitPressed.count(i) && screen.BubbleOnScreen(i)) free.push_back(i);
            if (free.empty()) {
                _popitStep = PopitStep::Turn;
                return;
            }
            // The first move is a slide over neighbours in a row, as a finger rubs along it.
            if (!_popitSlid && free.size() >= 3 && _plan.pops >= 3 && free[1] == free[0] + 1 && free[2] == free[1] + 1) {
                _popitSlid = true;
                Path({*screen.BubbleOnScreen(free[0]), *screen.BubbleOnScreen(free[1]), *screen.BubbleOnScreen(free[2])},
                     0.6);
                for (size_t k = 0; k < 3; ++k) _popitPressed.insert(free[k]);
                _quietUntil = now + 0.9;
                return;
            }
            _popitSlid = true;
            Tap(*screen.BubbleOnScreen(free.front()));
            _popitPressed.insert(free.front());
            _quietUntil = now + 0.35;
            return;
        }
        case PopitStep::Turn:
            if (auto r = TappableRect(screen.TurnOverButtonNode())) {
                Tap(r->Center());
                _quietUntil = now + 1.3;  // the board turns in 0.8 s
                _popitStep = PopitStep::PushBack;
            }
            return;
        case PopitStep::PushBack: {
            // Every bubble pushed through stands up on this side now: push each back.
            for (auto it = _popitPressed.begin(); it != _popitPressed.end();) {
                size_t i = *it;
                it = _popitPressed.erase(it);
                if (!screen.IsBubblePushable(i)) continue;
                if (auto at = screen.BubbleOnScreen(i)) {
                    Tap(*at);
                    _quietUntil = now + 0.35;
                    return;
                }
            }
            _popitStep = PopitStep::Tilt;
            return;
        }
        case PopitStep::Tilt: {
            Rect pad = screen.TiltAreaRect();
            _popitStep = PopitStep::Done;
            if (pad.w <= 0) return;
            Vec2 c = pad.Center();
            Path({c, {c.x + pad.w * 0.35f, c.y - pad.h * 0.3f}, {c.x - pad.w * 0.3f, c.y + pad.h * 0.3f}, c}, 1.2);
            _quietUntil = now + 1.5;
            return;
        }
        case PopitStep::Done:
            // One round is the whole toy: pushed through, turned, pushed back, tilted.
            ++_popitRounds;
            _popitStep = PopitStep::Pop;
            _popitSlid = false;
            return;
    }
}

void Autoplayer::PlayMemory() {
    double now = _host.Scheduler().Now();
    auto round = _app.Memory().CurrentRound().Value();
    // Only between turns: not while a pair is being judged, turned back or cleared.
    if (!round || round->CurrentState().Value() != MemoryRound::State::Playing) return;
    if (round.get() != _memoryBoard) {
        _memoryBoard = round.get();
        _seen.clear();
    }
    const auto& cards = round->Cards();
    const auto& places = _app.MemoryView().cards;
    std::vector<size_t> open, hidden;
    for (size_t i = 0; i < cards.size() && i < places.size(); ++i) {
        if (cards[i]->IsFound.Value()) continue;
        if (cards[i]->IsOpened.Value()) {
            _seen[i] = cards[i]->ID();
            open.push_back(i);
        } else {
            hidden.push_back(i);
        }
    }
    if (open.size() >= 2 || hidden.empty()) return;
    auto known = [&](size_t i) { auto it = _seen.find(i); return it == _seen.end() ? std::string() : it->second; };
    // With `mistakes` the player forgets what it saw for this turn and picks blindly.
    bool forget = _random.Value() < _plan.mistakes;
    std::optional<size_t> pick;
    if (!forget) {
        if (open.size() == 1) {
            for (size_t i : hidden)
                if (known(i) == cards[open[0]]->ID()) pick = i;
        } else {
            for (size_t i = 0; i < hidden.size() && !pick; ++i)
                for (size_t j = i + 1; j < hidden.size() && !pick; ++j)
                    if (!known(hidden[i]).empty() && known(hidden[i]) == known(hidden[j])) pick = hidden[i];
        }
        if (!pick)
            for (size_t i : hidden)
                if (known(i).empty()) {
                    pick = i;
                    break;
                }
    }
    if (!pick) pick = hidden[static_cast<size_t>(_random.Range(0, static_cast<int>(hidden.size()) - 1))];
    if (auto r = TappableRect(places[*pick])) {
        Tap(r->Center());
        _quietUntil = now + 0.3;
    }
}

void Autoplayer::PlayMaze() {
    double now = _host.Scheduler().Now();
    const void* round = _app.MazeRoundToken();
    if (!round) return;
    if (_app.MazePlaying() && _mazeWalked != round) {
        auto path = _app.MazePathOnScreen();
        if (path.size() < 2) return;
        _mazeWalked = round;
        float length = 0;
        for (size_t i = 1; i < path.size(); ++i) length += (path[i] - path[i - 1]).Length();
        // About a third of the screen's height a second: the character keeps up with the finger.
        double seconds = 0.5 + length / (_host.ScreenSize().y / 3);
        Path(path, seconds);
        _quietUntil = now + seconds + 0.5;
        return;
    }
    if (auto close = TappableRect(_app.MazePopupClose())) {
        Tap(close->Center());
        _quietUntil = now + 1.0;
        return;
    }
    if (_basketPlayed != round && _app.MazeSparksFalling()) {
        auto start = _app.BasketOnScreen();
        if (!start) return;
        _basketPlayed = round;
        ++_actions;
        GameApp* app = &_app;
        float y = start->y;
        Vec2 last = *start;
        _gestures.push_back({now, 12.0, [app, y, last](double) mutable {
                                 if (auto x = app->NearestSparkX()) last = {*x, y};
                                 return last;
                             },
                             false, [app] { return !app->MazeSparksFalling(); }});
    }
}

}  // namespace td
