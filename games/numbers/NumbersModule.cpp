/*
 * Joins the counting game to the rest of the program: it supplies the menu card, builds the screen
 * from the shared services and provides a driver that can play by itself. The card's start
 * callback runs the game, whose state the module passes on as observables. The driver keeps almost
 * no state of its own; it reads the presenter's state and the boxes on each call and acts through
 * the hand it is given. Build must come before a driver plays, since the driver works on the
 * screen made there.
 */
#include "games/numbers/NumbersModule.h"

#include "core/RoundTask.h"
#include "engine/localization/Localization.h"

namespace td {

namespace {

// Opens the landed boxes one by one, then presses the key of their count (now and then a wrong one first).
class NumbersDriver final : public AutoplayDriver {
public:
    NumbersDriver(const NumbersModule& module, const AutoplayOrder& order) : _module(module), _mistakes(order.mistakes) {}

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _module.Completed(); }
    MenuPick Pick() const override { return {}; }
    const Node* ExitButton() const override { return _module.Screen().ExitButtonNode(); }

    // Makes at most one tap per call and then returns, so a whole board takes several calls. While
    // boxes are falling or the demo runs, it does nothing.
    void Play(AutoplayHand& hand) override {
        const auto& screen = _module.Screen();
        auto* presenter = screen.Presenter();
        if (!presenter) return;
        using State = NumbersRoundPresenter::State;
        auto boxes = screen.Boxes();
        if (presenter->CurrentState() == State::WaitAllOpened) {
            // Open the landed boxes one by one, as a child taps them.
            for (auto& box : boxes) {
                // Passes over boxes that are still in the air or already open.
                if (box->CurrentState().Value() != Parachute::State::BoxClosed) continue;
                if (auto at = screen.BoxOnScreen(*box)) {
                    hand.Tap(*at);
                    hand.Pause(0.4);
                }
                return;
            }
            return;
        }
        if (presenter->CurrentState() != State::WaitCorrectNumber || boxes.empty()) return;
        int right = static_cast<int>(boxes.size());
        int key = right;
        // The first box stands for the board, so the dice are rolled once per spawn. With 3 boxes
        // a mistake presses 2, and with 1 box it presses 2 rather than 0. On the next call the
        // board is known and the key is the right one again.
        if (_board != boxes.front().get()) {
            _board = boxes.front().get();
            if (hand.Roll() < _mistakes) key = right == 1 ? 2 : right - 1;
        }
        if (auto r = hand.Tappable(screen.KeyNode(key))) {
            hand.Tap(r->Center());
            hand.Pause(0.5);
        }
    }

private:
    const NumbersModule& _module;
    double _mistakes;
    const void* _board = nullptr;  // the spawn whose answer may start with a wrong key
};

std::string CheckPlan(const std::vector<std::string>& args) {
    return args.empty() ? "" : "a numbers plan takes no arguments: numbers[,rounds=N][,mistakes=P]";
}

}  // namespace

GameCard NumbersCard(std::function<void()> start) {
    GameCard card;
    card.type = GameType::NumbersLearning;
    card.color = {0.9f, 0.97f, 0.84f, 1};
    // A box floating down on its parachute.
    card.art.pictures = {{"parachute", {0.2f, 0.04f, 0.5f, 0.5f}},
                         {"box", {0.3f, 0.5f, 0.3f, 0.42f}},
                         {"digit_3", {0.66f, 0.42f, 0.28f, 0.5f}, {0.26f, 0.6f, 0.95f, 1}}};
    card.start = std::move(start);
    return card;
}

std::vector<GamePlanRules> NumbersPlans() {
    return {{"numbers", GameType::NumbersLearning, CheckPlan, {"numbers"}, false}};
}

NumbersModule::NumbersModule(const GameServices& services) : _services(services), _game(services.signalBus) {
    // Feeds RoundsDone of the driver; the count goes on over several games, as leaving the game
    // does not reset it.
    _subscriptions += _game.RoundsCompleted().Subscribe([this](const RoundTitle&) { ++_completed; });
}

void NumbersModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Numbers Canvas", 5);
    NumbersScreenDeps deps{_services.scheduler, _services.random, _services.tweener, _services.speech(), _game,
                           _services.setProvider, _services.sprites, _services.input};
    deps.playCue = _services.playCue;
    deps.speakCompliment = _services.speakCompliment;
    // On the service's own channel, like the count and the praise: the task waits behind the praise.
    deps.speakTask = [services = &_services] {
        const std::string_view task = RoundTaskTerm(RoundTitle::NumbersLearningBoxes);
        LogRoundTask(task);
        // Voice and translation are looked up for each task, not once when the screen is built.
        // The closure points at the services object, which must outlive the screen.
        services->speech().Speak(services->localization.Translate(task));
    };
    _screen = BuildNumbersScreen(stage.world, canvas, deps);
}

std::vector<GameCard> NumbersModule::Cards() {
    // Goes through the start button's own click, so the card and a button start the game the same
    // way. The closure holds this module, so the card must not be used after it is gone.
    return {NumbersCard([this] { StartNumbersLearningGameButton(_game, NumberLearningGame::CalcImages).Click(); })};
}

std::optional<Observable<bool>> NumbersModule::RoundPresent() const {
    // The round object is set on Run and dropped on Stop, so this stays true between two boards of
    // the same game.
    return _game.CurrentRound().AsObservable().Select([](const std::shared_ptr<CalcRound>& r) { return r != nullptr; });
}

std::unique_ptr<AutoplayDriver> NumbersModule::MakeDriver(GameType, const AutoplayOrder& order) {
    return std::make_unique<NumbersDriver>(*this, order);
}

}  // namespace td
