// Whole drag-and-drop games driven through the models alone, on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/GameModel.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/puzzle/Board.h"

namespace td {
namespace {

// Hands the fixture's own round to the game whatever type is asked for, so a test can inspect the
// very round that the game is playing. It keeps a reference, so the round must outlive it.
struct PuzzleOnly final : RoundModelFactory {
    explicit PuzzleOnly(PuzzleGameRoundModel& round) : round(round) {}
    IRoundModel& Create(GameType) override { return round; }
    PuzzleGameRoundModel& round;
};

// Counts every signal, with the game time it came at.
struct SignalLog {
    explicit SignalLog(SignalBus& bus, FrameScheduler& clock) {
        // The lambda keeps this and a reference to the clock, so a log must not be copied or moved
        // once built, and the clock must outlive it.
        auto note = [this, &clock](std::string name) { entries.emplace_back(std::move(name), clock.Now()); };
        s += bus.Subscribe<CorrectAnswerSignal>([note] { note("correct"); });
        s += bus.Subscribe<IncorrectAnswerSignal>([note] { note("incorrect"); });
        s += bus.Subscribe<StartShowingRoundResultsSignal>([note] { note("results"); });
        s += bus.Subscribe<RoundResultsShownSignal>([note] { note("shown"); });
        s += bus.Subscribe<RoundFinishedSignal>([note] { note("finished"); });
        // Round starts go to a list of their own, so Names() holds just answers and result steps
        // and can be compared whole.
        s += bus.Subscribe<RoundStartedSignal>([this, &clock](const RoundStartedSignal& t) {
            titles.emplace_back(t.Title, clock.Now());
        });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& e : entries) names.push_back(e.first);
        return names;
    }
    // Gives the time of the first entry with this name and ignores later ones. The result is -1
    // when there is none, which cannot be mistaken for a time on a clock that starts at 0.
    double TimeOf(const std::string& name) const {
        for (auto& e : entries)
            if (e.first == name) return e.second;
        return -1;
    }
    std::vector<std::pair<std::string, double>> entries;
    std::vector<std::pair<RoundTitle, double>> titles;
    // Declared last so that it is destroyed first, before the vectors that the handlers write to.
    Subscriptions s;
};

class PuzzleGameTest : public ::testing::Test {
protected:
    // The members below are all built before this body runs, so the log is already listening when
    // the game is initialised.
    PuzzleGameTest() { game.Initialize(); }

    // The order matters: round, factory, game, board and log are given references to members
    // declared above them.
    FrameScheduler clock;
    Random random{2024};
    testing::DeclaredSignalBus bus;
    GameElementProviderMock elements;
    GameElementSetProviderMock sets;
    CheckerFactory checkers;
    ColoredElementLogic colors{clock};
    DraggableElementModel draggable;
    DropZoneCache cache;
    DropZoneModelFactory zoneFactory{cache};
    PuzzleGameRoundModel round{checkers, bus, colors, draggable, random, clock};
    PuzzleOnly factory{round};
    GameModel game{elements, sets, bus, factory, clock};
    testing::Board board{bus, round, zoneFactory};
    SignalLog log{bus, clock};
};

TEST_F(PuzzleGameTest, ShadowsOverDigitsPlaysARoundAndChainsTheNext) {
    game.StartGame("element_set_4", GameType::Shadows);

    // Four different digits on the zones; the same four are offered one by one, first at once.
    auto zoneIds = board.ZoneIds();
    EXPECT_EQ(std::set<std::string>(zoneIds.begin(), zoneIds.end()).size(), 4u);
    // rfind with start position 0 can match only at the beginning, so this tests for the prefix
    // digit_.
    for (auto& id : zoneIds) EXPECT_EQ(id.rfind("digit_", 0), 0u) << id;
    ASSERT_EQ(board.offered.size(), 1u);
    EXPECT_TRUE(colors.IsActive().Value());

    // A wrong drop: judged wrong, the element made ready again, nothing solved.
    bool readyAgain = false;
    auto ready = draggable.SetReady.Subscribe([&] { readyAgain = true; });
    round.Reached(board.OtherZoneThan(round.CurrentMainElement()));
    EXPECT_TRUE(readyAgain);
    EXPECT_EQ(log.Names(), std::vector<std::string>{"incorrect"});

    clock.Advance(1.0);
    for (int i = 0; i < 4; ++i) board.DropMainOnItsZone();
    const double lastDrop = clock.Now();
    // Still four and not five: the fourth right drop ends the round instead of offering another
    // element.
    EXPECT_EQ(board.offered.size(), 4u);
    std::set<GameElementModelPtr> offered(board.offered.begin(), board.offered.end());
    EXPECT_EQ(offered.size(), 4u);
    for (auto& zone : board.zones) EXPECT_EQ(zone->Mode.Value(), DropZoneModel::DropZoneMode::Solved);

    // Copied now, because the next round appends its first element to board.offered.
    auto firstRoundModels = board.offered;
    // Seven seconds cover both result timers, at 5 s and 6 s after the last drop. The next round
    // starts at the second of them, which is why the zones are Shown again below.
    clock.Advance(7.0);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"incorrect", "correct", "correct", "correct", "correct",
                                                     "results", "shown", "finished"}));
    EXPECT_NEAR(log.TimeOf("shown") - lastDrop, 5.0, 1e-9);
    EXPECT_NEAR(log.TimeOf("finished") - lastDrop, 6.0, 1e-9);
    for (auto& zone : board.zones) EXPECT_EQ(zone->Mode.Value(), DropZoneModel::DropZoneMode::Shown);

    // The next round runs over all-new element models; its title comes 2 s after it started.
    clock.Advance(2.0);
    ASSERT_EQ(board.offered.size(), 5u);
    for (auto& old : firstRoundModels) EXPECT_NE(board.offered.back(), old);
    ASSERT_EQ(log.titles.size(), 2u);
    // The first round started at 0 s, so its title comes at 2 s, although its last element was
    // dropped at 1 s. The second round starts at 1 + 6 = 7 s and has its title at 9 s.
    EXPECT_EQ(log.titles[0], std::make_pair(RoundTitle::ShadowsDigits, 2.0));
    EXPECT_NEAR(log.titles[1].second, lastDrop + 6.0 + 2.0, 1e-9);
}

TEST_F(PuzzleGameTest, FeedAcceptsAnyShownZoneWithTheSameFood) {
    // Find a farm round in which two zones eat the same food, then drop the first of them on the
    // other's zone: the answer names the touched zone's animal.
    for (int attempt = 0; attempt < 200; ++attempt) {
        game.StartGame("element_set_1", GameType::Feed);
        auto main = round.CurrentMainElement();
        DropZoneModelPtr sharing;
        for (auto& zone : board.zones) {
            auto& e = zone->GameEllement.Value();
            // The element's own zone is left out, so a hit is another animal's zone with the same
            // food. If several match, the last one is kept.
            if (e != main && e->FoodId() == main->FoodId()) sharing = zone;
        }
        if (!sharing) {
            // Ends this attempt so that the next StartGame deals a new set of animals.
            game.StopGame();
            continue;
        }
        GameElementModelPtr named;
        // Subscribed after the search, so it hears just the drop that follows.
        auto s = bus.Subscribe<CorrectAnswerSignal>([&](const CorrectAnswerSignal& c) { named = c.ElementModel; });
        auto otherAnimal = sharing->GameEllement.Value();
        round.Reached(sharing);
        EXPECT_EQ(named, otherAnimal);
        EXPECT_EQ(sharing->Mode.Value(), DropZoneModel::DropZoneMode::Solved);

        // The solved zone accepts no more, even with the same food.
        while (round.CurrentMainElement() != otherAnimal) {
            auto own = board.ZoneOf(round.CurrentMainElement());
            if (own->Mode.Value() == DropZoneModel::DropZoneMode::Shown) round.Reached(own);
            else round.Reached(board.ZoneOf(main));
        }
        // Forgets the answers given so far, so the checks below see just the two drops that
        // follow.
        log.entries.clear();
        round.Reached(sharing);
        EXPECT_EQ(log.Names(), std::vector<std::string>{"incorrect"});
        // The first element was fed at the other animal's zone, so its own zone is still open. The
        // two share a food, so that zone takes the animal whose own zone is already solved.
        round.Reached(board.ZoneOf(main));
        EXPECT_EQ(log.Names(), (std::vector<std::string>{"incorrect", "correct"}));
        return;
    }
    FAIL() << "no farm round shared a food in 200 tries";
}

TEST_F(PuzzleGameTest, HousesJudgeByHouseClass) {
    // Dinosaurs: h1 = {d1, d5}, h3 = {d2}, the other nine share h2.
    game.StartGame("element_set_3", GameType::Houses);
    for (int drops = 0; drops < 4; ++drops) {
        auto main = round.CurrentMainElement();
        for (auto& zone : board.zones) {
            // Works out the expected verdict apart from the checker: the zone must be open and of
            // the same house. It is checked for each zone before every drop, so solved zones come
            // into it as the round goes on.
            bool shouldAccept = zone->Mode.Value() == DropZoneModel::DropZoneMode::Shown &&
                                zone->GameEllement.Value()->HouseId() == main->HouseId();
            EXPECT_EQ(checkers.Create(GameType::Houses)->IsCorrect(*zone, main), shouldAccept);
        }
        auto own = board.ZoneOf(main);
        // An earlier animal of the same house may have used up this one's zone. Each right drop
        // uses one animal and one zone of a house, so as many open zones as waiting animals
        // remain, and another zone of that house must be free.
        if (own->Mode.Value() != DropZoneModel::DropZoneMode::Shown) {
            for (auto& zone : board.zones)
                if (zone->Mode.Value() == DropZoneModel::DropZoneMode::Shown &&
                    zone->GameEllement.Value()->HouseId() == main->HouseId())
                    own = zone;
        }
        round.Reached(own);
    }
    auto names = log.Names();
    // Four right drops out of four show that taking a housemate's zone never leaves a later animal
    // without one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "correct"), 4);
}

TEST_F(PuzzleGameTest, HalvesGiveEveryRoundItemASideAndTheZonesShowIt) {
    game.StartGame("element_set_2", GameType::Halves);
    auto sides = round.ElementSides();
    ASSERT_NE(sides, nullptr);
    ASSERT_EQ(sides->Size(), 4u);
    // The side table is keyed by element model, so each item of the round must be found in it.
    for (auto& item : round.RoundItems()) EXPECT_TRUE(sides->Find(item).has_value());
    for (auto& zone : board.zones) EXPECT_EQ(zone->HalfSide, *sides->Find(zone->GameEllement.Value()));
    EXPECT_FALSE(colors.IsActive().Value());

    game.StopGame();
    game.StartGame("element_set_2", GameType::Shadows);
    // The table from the Halves game must not linger: a round of another type has none, and null
    // tells its users so.
    EXPECT_EQ(round.ElementSides(), nullptr);
}

TEST_F(PuzzleGameTest, StopDuringResultsCancelsBothTimers) {
    game.StartGame("element_set_5", GameType::Shadows);
    for (int i = 0; i < 4; ++i) board.DropMainOnItsZone();
    // At 4 s after the last drop neither timer has fired, as they are due at 5 s and 6 s.
    clock.Advance(4.0);
    game.StopGame();
    // Goes on to 14 s, well past both times, so a timer that outlived StopGame would show up in
    // the log. The end of the round would also have chained a new one.
    clock.Advance(10.0);
    auto names = log.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "shown"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "finished"), 0);
    EXPECT_FALSE(game.IsRunning().Value());
}

}  // namespace
}  // namespace td
