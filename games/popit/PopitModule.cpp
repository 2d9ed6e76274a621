/*
 * Connects the pop-it toy to the game's menu, plans, hints and autoplay. A board picked on the
 * card goes through the start callback to StartPopitButton, which acts on the module's PopItGame;
 * Build fills the screen that the hint and the driver read. The driver changes nothing in the toy
 * directly: it looks at the screen and acts through the hand, as a player would. The list of
 * offered boards feeds the card, the plan check and the plan list alike.
 */
#include "games/popit/PopitModule.h"

#include <algorithm>
#include <set>

#include "engine/ui/MenuArt.h"
#include "games/popit/PopItControls.h"

namespace td {

namespace {

const Color PopitColor{1.0f, 0.88f, 0.93f, 1};

std::string ChoiceName(const std::string& board) { return "Popit." + board; }

// Pushes bubbles through, turns the toy over, pushes them back and tilts it: one go is one round.
class PopitDriver final : public AutoplayDriver {
public:
    // Takes the board name unchecked beyond at(), which throws on an empty list; CheckPlan accepts
    // exactly one argument.
    PopitDriver(const PopitModule& module, const AutoplayOrder& order)
        : _module(module), _board(order.args.at(0)), _pops(order.pops) {}

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _rounds; }
    MenuPick Pick() const override { return {{}, ChoiceName(_board)}; }
    const Node* ExitButton() const override { return _module.Screen().ExitButtonNode(); }
    void Report(nlohmann::json& report) const override { report["pops"] = _pushed; }

    // A step machine that makes at most one gesture per call and then returns, so the next call
    // sees the screen as that gesture left it.
    void Play(AutoplayHand& hand) override {
        const auto& screen = _module.Screen();
        const size_t count = screen.BubbleCount();
        if (count == 0) return;
        // The toy keeps its state between visits, so the player counts its own presses, not a side.
        switch (_step) {
            case Step::Pop: {
                // The goal is capped by the board: 50 pops on 37 bubbles stop at 37.
                if (_pressed.size() >= std::min<size_t>(static_cast<size_t>(_pops), count)) {
                    _pushed = static_cast<int>(_pressed.size());
                    _step = Step::Turn;
                    return;
                }
                std::vector<size_t> free;
                for (size_t i = 0; i < count; ++i)
                    if (screen.IsBubblePushable(i) && !_pressed.count(i) && screen.BubbleOnScreen(i)) free.push_back(i);
                if (free.empty()) {
                    _step = Step::Turn;
                    return;
                }
                // The first move is a slide over neighbours in a row, as a finger rubs along it.
                if (!_slid && free.size() >= 3 && _pops >= 3 && free[1] == free[0] + 1 && free[2] == free[1] + 1) {
                    _slid = true;
                    hand.Path({*screen.BubbleOnScreen(free[0]), *screen.BubbleOnScreen(free[1]),
                               *screen.BubbleOnScreen(free[2])},
                              0.6);
                    for (size_t k = 0; k < 3; ++k) _pressed.insert(free[k]);
                    hand.Pause(0.9);
                    return;
                }
                // A tap also rules out a later slide. Otherwise, with 3 pops wanted and 2 made, a
                // slide would bring the count to 5.
                _slid = true;
                hand.Tap(*screen.BubbleOnScreen(free.front()));
                _pressed.insert(free.front());
                hand.Pause(0.35);
                return;
            }
            case Step::Turn:
                // While the button cannot be tapped the step stays at Turn, and the next call
                // tries again.
                if (auto r = hand.Tappable(screen.TurnOverButtonNode())) {
                    hand.Tap(r->Center());
                    hand.Pause(1.3);  // the board turns in 0.8 s
                    _step = Step::PushBack;
                }
                return;
            case Step::PushBack: {
                // Every bubble pushed through stands up on this side now: push each back.
                for (auto it = _pressed.begin(); it != _pressed.end();) {
                    size_t i = *it;
                    it = _pressed.erase(it);
                    if (!screen.IsBubblePushable(i)) continue;
                    if (auto at = screen.BubbleOnScreen(i)) {
                        hand.Tap(*at);
                        hand.Pause(0.35);
                        return;
                    }
                }
                _step = Step::Tilt;
                return;
            }
            case Step::Tilt: {
                Rect pad = screen.TiltAreaRect();
                // Set before the size check, so a missing pad skips the gesture but the round
                // still counts.
                _step = Step::Done;
                if (pad.w <= 0) return;
                Vec2 c = pad.Center();
                // For a 100 by 100 pad at the origin the path is (50, 50), (85, 20), (20, 80) and
                // back to the centre, where the tilt is level.
                hand.Path({c, {c.x + pad.w * 0.35f, c.y - pad.h * 0.3f}, {c.x - pad.w * 0.3f, c.y + pad.h * 0.3f}, c}, 1.2);
                hand.Pause(1.5);
                return;
            }
            case Step::Done:
                // One round is the whole toy: pushed through, turned, pushed back, tilted.
                ++_rounds;
                _step = Step::Pop;
                _slid = false;
                return;
        }
    }

private:
    enum class Step { Pop, Turn, PushBack, Tilt, Done };

    const PopitModule& _module;
    std::string _board;
    int _pops;
    Step _step = Step::Pop;
    // Kept apart from _pressed, which PushBack empties before the report may be read.
    int _pushed = 0;
    int _rounds = 0;
    std::set<size_t> _pressed;  // bubbles this go pushed, to push back after the turn
    bool _slid = false;
};

// Returns an empty string for a good plan, otherwise the message to show.
std::string CheckPlan(const std::vector<std::string>& args) {
    auto boards = OfferedPopitBoards();
    bool ok = args.size() == 1 && std::find(boards.begin(), boards.end(), args[0]) != boards.end();
    return ok ? "" : "a pop-it plan is popit:rect|hexagon[,pops=N]";
}

}  // namespace

// A new name here also needs a case in MakeBoardLayout, which asserts on unknown types; PopitCard
// would give it the icon of the board that is not a hexagon.
std::vector<std::string> OfferedPopitBoards() { return {"rect", "hexagon"}; }

GameCard PopitCard(std::function<void(const std::string& board)> start) {
    GameCard card;
    card.type = GameType::Popit;
    card.color = PopitColor;
    card.art.drawn.push_back({MenuArt::PopitIcon(false), {0.15f, 0.08f, 0.7f, 0.84f}, Color::White()});
    for (const std::string& board : OfferedPopitBoards()) {
        MenuCardArt art;
        art.drawn.push_back({MenuArt::PopitIcon(board == "hexagon"), {0.12f, 0.06f, 0.76f, 0.88f}, Color::White()});
        // Captures copies, since the list of boards is gone by the time of a click.
        card.choices.push_back({ChoiceName(board), PopitColor, std::move(art), [start, board] {
                                    if (start) start(board);
                                }});
    }
    return card;
}

std::vector<GamePlanRules> PopitPlans() {
    GamePlanRules rules{"popit", GameType::Popit, CheckPlan, {}, false, true};
    for (const std::string& board : OfferedPopitBoards()) rules.everyPlan.push_back("popit:" + board);
    return {rules};
}

PopitModule::PopitModule(const GameServices& services, ObservableValue<bool>& musicOn)
    : _services(services), _game(musicOn, services.signalBus) {}

void PopitModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Popit Canvas", 6);
    _screen = BuildPopItScreen(canvas, {_services.scheduler, _services.tweener, _game, _services.input, _services.playCue});
}

std::vector<GameCard> PopitModule::Cards() {
    return {PopitCard([this](const std::string& board) { StartPopitButton(_game, board).Click(); })};
}

// Points at the first bubble, in index order, that is both pushable and on screen; there is no
// hint while the toy is closed or when no bubble qualifies.
std::optional<HintGesture> PopitModule::IdleHint(Vec2) const {
    if (!IsActive().Value()) return std::nullopt;
    for (size_t i = 0; i < _screen.BubbleCount(); ++i)
        if (_screen.IsBubblePushable(i))
            if (auto at = _screen.BubbleOnScreen(i)) return HintGesture::Taps({*at});
    return std::nullopt;
}

// The driver keeps a reference to this module, so it must not outlive it.
std::unique_ptr<AutoplayDriver> PopitModule::MakeDriver(GameType, const AutoplayOrder& order) {
    return std::make_unique<PopitDriver>(*this, order);
}

}  // namespace td
