/*
 * Plays five games without any views, by answering the models' events as a player would. The event
 * handlers of ModelPlayer only note what is waiting, and Step acts on it once per simulated frame,
 * before the clock moves on. The finished signals it counts tell RunModelSelfCheck when a game has
 * played enough rounds.
 */
#include "app/SelfCheck.h"

#include <fmt/format.h>

#include <array>

#include "app/AppScope.h"
#include "content/ElementSets.h"

namespace td {

namespace {

// Does what the board's presenters will do: lays the zones out and drops each offered element
// on its zone, with a wrong drop first now and then.
class ModelPlayer {
public:
    explicit ModelPlayer(AppScope& app) : _app(app) {
        for (auto& zone : _zones) zone = app.dropZoneModelFactory.Create();
        _subscriptions += app.signalBus.Subscribe<RoundStartingSignal>([this](const RoundStartingSignal& s) {
            for (size_t i = 0; i < _zones.size(); ++i) {
                // With three items the fourth zone gets null, so no element of the round before
                // stays in it.
                _zones[i]->GameEllement.Set(i < s.RoundItems.size() ? s.RoundItems[i] : nullptr);
                _zones[i]->Mode.Set(DropZoneModel::DropZoneMode::Shown);
            }
        });
        _subscriptions += app.signalBus.Subscribe<CorrectAnswerSignal>([this](const CorrectAnswerSignal& s) {
            ++correct;
            // A solved zone is no longer Shown, which is the mode Step and RightZoneFor look for
            // when they pick a free one.
            for (auto& zone : _zones)
                if (zone->GameEllement.Value() == s.ElementModel) zone->Mode.Set(DropZoneModel::DropZoneMode::Solved);
        });
        _subscriptions += app.signalBus.Subscribe<IncorrectAnswerSignal>([this] { ++incorrect; });
        _subscriptions += app.signalBus.Subscribe<GameInterruptedSignal>([this] {
            // Work noted but not done is dropped, so an interrupted game's element is not played
            // into the next game.
            _pending = nullptr;
            _scratchPending = false;
        });
        _subscriptions += app.signalBus.Subscribe<RoundFinishedSignal>([this] { ++rounds; });
        _subscriptions += app.signalBus.Subscribe<RoundResultsShownSignal>([this] {
            for (auto& zone : _zones) zone->Mode.Set(DropZoneModel::DropZoneMode::Hidden);
        });
        _subscriptions += app.puzzleRoundModel.RoundEventObservable().Subscribe([this](const RoundEventArgs& e) {
            _pending = e.RoundItems.front();
        });
        _subscriptions += app.scratchRoundModel.CurrentElement().Subscribe([this](const GameElementModelPtr& e) {
            if (e) _scratchPending = true;
        });
    }

    void Step() {
        if (_pending) {
            // Cleared before the drop, because the drop may lead to a new round event that sets it
            // again; clearing afterwards would lose that element.
            auto main = std::exchange(_pending, nullptr);
            // Drops 3, 6, 9 and so on try another zone first, the first one still shown that does
            // not hold this element. The count runs on across games.
            if (++_drops % 3 == 0) {
                for (auto& zone : _zones)
                    if (zone->GameEllement.Value() != main && zone->Mode.Value() == DropZoneModel::DropZoneMode::Shown) {
                        _app.puzzleRoundModel.Reached(zone);
                        break;
                    }
            }
            // Looked up after the extra drop, so it sees the zone modes that drop left behind.
            if (auto zone = RightZoneFor(main)) _app.puzzleRoundModel.Reached(zone);
        }
        if (_scratchPending) {
            _scratchPending = false;
            _app.scratchRoundModel.NotifyRoundFinished.Execute();
        }
    }

    int rounds = 0, correct = 0, incorrect = 0;

private:
    // Its own zone, unless another element with the same food or house has taken it already.
    DropZoneModelPtr RightZoneFor(const GameElementModelPtr& main) const {
        DropZoneModelPtr own;
        for (auto& zone : _zones)
            if (zone->GameEllement.Value() == main) own = zone;
        // No zone of its own gives null, and Step then makes no drop.
        if (!own || own->Mode.Value() == DropZoneModel::DropZoneMode::Shown) return own;
        for (auto& zone : _zones) {
            auto& e = zone->GameEllement.Value();
            // If two elements share a food and the first was dropped on the second's zone, the
            // second finds its own taken and goes to the first's. Games other than Feed compare
            // houses.
            bool shared = e && (_app.gameModel.GameType() == GameType::Feed ? e->FoodId() == main->FoodId()
                                                                             : e->HouseId() == main->HouseId());
            if (shared && zone->Mode.Value() == DropZoneModel::DropZoneMode::Shown) return zone;
        }
        return own;
    }

    AppScope& _app;
    std::array<DropZoneModelPtr, 4> _zones;
    GameElementModelPtr _pending;
    bool _scratchPending = false;
    int _drops = 0;
    Subscriptions _subscriptions;
};

}  // namespace

bool RunModelSelfCheck(int roundsPerGame, std::ostream& out) {
    // The order of these three matters: the app uses the clock and the player uses the app, so
    // they are destroyed in reverse, with the player's subscriptions going first.
    FrameScheduler clock;
    AppScope app(clock);
    ModelPlayer player(app);
    int titles = 0;
    auto titleCount = app.signalBus.Subscribe<RoundStartedSignal>([&] { ++titles; });

    struct Game {
        GameType type;
        const char* set;
    };
    const Game games[] = {{GameType::Shadows, ElementSets::Digits},
                          {GameType::Halves, ElementSets::Africa},
                          {GameType::Feed, ElementSets::Farm},
                          {GameType::Houses, ElementSets::Dinosaurs},
                          {GameType::ScratchPictureDrawing, ElementSets::Shapes}};
    bool ok = true;
    for (auto& game : games) {
        // The player's count runs over all the games, so each one is measured from where it stood
        // at its start.
        int before = player.rounds;
        app.gameModel.StartGame(game.set, game.type);
        // The cap is 36000 frames, ten simulated minutes per game, so a game that stops chaining
        // rounds ends the loop instead of hanging it.
        for (int frame = 0; frame < 60 * 60 * 10 && player.rounds - before < roundsPerGame; ++frame) {
            player.Step();
            clock.Tick(1.0 / 60.0);
        }
        app.gameModel.StopGame();
        int played = player.rounds - before;
        out << fmt::format("  {:<22} {:>3} rounds over {}\n", ToString(game.type), played, game.set);
        // One game that falls short makes the whole result false, but the remaining games are
        // still played and reported.
        ok = ok && played == roundsPerGame;
    }
    // The time is simulated and summed over all the games, since they share one clock.
    out << fmt::format("  {} correct and {} wrong drops, {} round titles, {:.0f} s of game time\n", player.correct,
                       player.incorrect, titles, clock.Now());
    return ok;
}

}  // namespace td
