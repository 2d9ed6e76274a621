/*
 * Drives a memory game from the outside: it starts rounds by set id and size, plays boards to
 * their end on a virtual clock, and checks what the game publishes. The rig owns the catalog, bus,
 * clock and random the game runs on, and records two streams: titles announced on the bus at a
 * start, and titles of rounds completed. A board only completes if its steps come in order:
 * pictures loaded, level ready, preview over, pairs matched, results finished. Further tests cover
 * interruption, the menu's button and toggle models, refused starts, and the settings that lay out
 * the board.
 */
#include "games/memory/MemoryGame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "core/GameSignals.h"
#include "engine/core/Log.h"
#include "games/memory/MemoryMenu.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/memory/MemoryTestSupport.h"

namespace td::testing {
namespace {

// A memory game over the built-in catalog, a declared bus, a virtual clock and a seeded random.
struct MemoryGameRig {
    GameElementSetProviderMock Catalog;
    // The bus, clock and random stand before the game because members are built in declaration
    // order and the game's constructor takes them.
    DeclaredSignalBus Bus;
    FrameScheduler Clock;
    Random Rng{20240612};
    MemoryGame Game{Catalog, Bus, Clock, Rng};
    // Declared before its subscription, whose callback writes here; members are destroyed in
    // reverse order, so the vector outlives the watch.
    std::vector<RoundTitle> Titles;
    Subscription TitleWatch =
        Bus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& s) { Titles.push_back(s.Title); });
    std::vector<RoundTitle> Completed;
    Subscription CompletedWatch = Game.RoundsCompleted().Subscribe([this](const RoundTitle& t) { Completed.push_back(t); });

    // Null before the first start, after a refused start and after an interruption, so tests check
    // it before using the round.
    MemoryRoundPtr Current() const { return Game.CurrentRound().Value(); }
    // From a started board to its Completed, as the views and the child would drive it.
    void FinishCurrentBoard() {
        // Held locally because the last event below makes the game swap its current round for a
        // new one.
        MemoryRoundPtr round = Current();
        // The last picture moves the round from LevelLoading to LevelSetup, the state that accepts
        // LevelIsReady.
        for (const CardPtr& card : round->Cards()) card->IsContentLoaded.Set(true);
        round->SendEvent(Event::LevelIsReady);
        // The preview has to run out first; pairs are matched in Playing.
        Clock.Advance(MemoryGameTimes::ShowingFirstTime);
        std::set<std::string> done;
        for (const CardPtr& card : round->Cards()) {
            // The second card of a pair comes round again later in the loop; its pair is already
            // found by then.
            if (done.contains(card->ID())) continue;
            done.insert(card->ID());
            // Presses both cards with this id one after the other, which is a match.
            for (const CardPtr& other : round->Cards())
                if (other->ID() == card->ID()) round->CardPressed(other);
            // Waits out the hiding of the pair, since presses during that wait are ignored. After
            // the last pair the same wait brings the round to ShowingResults.
            Clock.Advance(MemoryGameTimes::CardRotation);
        }
        round->SendEvent(Event::ResultsFinished);
    }
};

TEST(MemoryGameTest, FarmSetOfEightMakesFourFarmAnimalsTwiceAndAnnouncesMemory8) {
    MemoryGameRig rig;
    rig.Game.StartNewRound("element_set_1", MemoryGameSize::Size8);
    MemoryRoundPtr round = rig.Current();
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(rig.Game.IsActive().Value());
    EXPECT_EQ(round->CurrentState().Value(), State::LevelLoading);
    ASSERT_EQ(round->Cards().size(), 8u);
    std::set<std::string> ids;
    for (const CardPtr& card : round->Cards()) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // check.
        EXPECT_EQ(card->ID().rfind("farm_", 0), 0u) << card->ID();
        ids.insert(card->ID());
    }
    // Eight cards hold four ids, each dealt twice.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(rig.Titles, std::vector<RoundTitle>{RoundTitle::Memory8});
}

TEST(MemoryGameTest, EverySizeHasItsTitle) {
    struct Case {
        MemoryGameSize size;
        RoundTitle title;
    };
    const Case cases[] = {
        {MemoryGameSize::Size4, RoundTitle::Memory4},   {MemoryGameSize::Size6, RoundTitle::Memory6},
        {MemoryGameSize::Size8, RoundTitle::Memory8},   {MemoryGameSize::Size10, RoundTitle::Memory10},
        {MemoryGameSize::Size12, RoundTitle::Memory12}, {MemoryGameSize::Size16, RoundTitle::Memory16},
        {MemoryGameSize::Size20, RoundTitle::Memory20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.size));
        // A new rig for each size keeps the title list down to the one start under test.
        MemoryGameRig rig;
        rig.Game.StartNewRound("element_set_5", c.size);  // the set of 10 ids fits every size
        ASSERT_NE(rig.Current(), nullptr);
        // The enum's numeric value is the number of cards, so Size12 must deal 12.
        EXPECT_EQ(rig.Current()->Cards().size(), static_cast<size_t>(c.size));
        EXPECT_EQ(rig.Titles, std::vector<RoundTitle>{c.title});
    }
}

TEST(MemoryGameTest, ACompletedBoardIsFollowedByANewOneOfTheSameSetAndSize) {
    MemoryGameRig rig;
    rig.Game.StartNewRound("element_set_2", MemoryGameSize::Size6);
    MemoryRoundPtr first = rig.Current();
    std::vector<MemoryRoundPtr> published;
    // Skip(1) drops the current value that a new subscriber is given, leaving only the changes.
    auto rounds = rig.Game.CurrentRound().AsObservable().Skip(1).Subscribe(
        [&](const MemoryRoundPtr& r) { published.push_back(r); });
    int activeChanges = 0;
    auto active = rig.Game.IsActive().AsObservable().Skip(1).Subscribe([&](bool) { ++activeChanges; });

    rig.FinishCurrentBoard();

    // One finished board publishes two values: null as the old round goes, then the next round.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0], nullptr);
    ASSERT_NE(published[1], nullptr);
    EXPECT_NE(published[1], first);
    EXPECT_EQ(published[1]->GameSize(), MemoryGameSize::Size6);
    EXPECT_EQ(published[1]->CurrentState().Value(), State::LevelLoading);
    for (const CardPtr& card : published[1]->Cards()) EXPECT_EQ(card->ID().rfind("africa_", 0), 0u);
    EXPECT_EQ(first->CurrentState().Value(), State::Terminated);
    // The game stays active across the change of boards, even though the current round is null for
    // a moment.
    EXPECT_EQ(activeChanges, 0);
    // Two boards were started but only the first was finished, hence two titles here and one
    // completion below.
    EXPECT_EQ(rig.Titles, (std::vector<RoundTitle>{RoundTitle::Memory6, RoundTitle::Memory6}));
    EXPECT_EQ(rig.Completed, std::vector<RoundTitle>{RoundTitle::Memory6});
}

TEST(MemoryGameTest, AnInterruptedBoardStopsTheGameAndAStartStartsItAgain) {
    MemoryGameRig rig;
    rig.Game.StartNewRound("element_set_1", MemoryGameSize::Size4);
    std::vector<bool> active;
    auto watch = rig.Game.IsActive().AsObservable().Skip(1).Subscribe([&](bool a) { active.push_back(a); });
    MemoryRoundPtr round = rig.Current();
    // Brings the board to Playing first, because LevelSetup and ShowingCards do not accept
    // Interrupted.
    for (const CardPtr& card : round->Cards()) card->IsContentLoaded.Set(true);
    round->SendEvent(Event::LevelIsReady);
    rig.Clock.Advance(MemoryGameTimes::ShowingFirstTime);
    round->SendEvent(Event::Interrupted);
    EXPECT_EQ(active, std::vector<bool>{false});
    EXPECT_EQ(rig.Current(), nullptr);
    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    EXPECT_TRUE(rig.Completed.empty());  // leaving is not completing

    rig.Game.StartNewRound("element_set_1", MemoryGameSize::Size4);
    EXPECT_EQ(active, (std::vector<bool>{false, true}));
    EXPECT_NE(rig.Current(), nullptr);
}

TEST(MemoryGameTest, StartButtonsUseTheirOwnSizeOrTheToggledOneAndAStartWithoutAToggleHasASize) {
    MemoryGameRig rig;
    StartMemoryGameButtonModel ownSize(rig.Game, "element_set_1", MemoryGameSize::Size16);
    // Zero is no real size; it marks a button that takes whatever size the toggles chose.
    StartMemoryGameButtonModel toggled(rig.Game, "element_set_1", static_cast<MemoryGameSize>(0));
    MemoryGameDifficultyToggleModel six(rig.Game, MemoryGameSize::Size6);
    MemoryGameDifficultyToggleModel ten(rig.Game, MemoryGameSize::Size10);

    toggled.Click();  // nothing toggled yet: the starting size
    ASSERT_NE(rig.Current(), nullptr);
    EXPECT_EQ(rig.Current()->GameSize(), MemoryGame::DefaultSize);

    six.Toggled(true);
    ten.Toggled(true);
    ten.Toggled(false);  // turning off chooses nothing
    ownSize.Click();
    // The button's own 16 wins over the toggled 10, and the start goes through although a board is
    // already running.
    EXPECT_EQ(rig.Current()->GameSize(), MemoryGameSize::Size16);
    toggled.Click();
    // Still 10: neither switching that toggle off nor the start with 16 replaced the choice.
    EXPECT_EQ(rig.Current()->GameSize(), MemoryGameSize::Size10);
}

TEST(MemoryGameTest, BrokenStartsAreLoggedAndStartNothing) {
    struct Case {
        const char* setId;
        MemoryGameSize size;
    };
    // An unknown set, a size of zero, and a size of 7, which is not one of the enum's sizes.
    const Case cases[] = {
        {"element_set_9", MemoryGameSize::Size4},
        {"element_set_1", static_cast<MemoryGameSize>(0)},
        {"element_set_1", static_cast<MemoryGameSize>(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setId);
        MemoryGameRig rig;
        LogCapture log;
        EXPECT_NO_THROW(rig.Game.StartNewRound(c.setId, c.size));
        EXPECT_EQ(rig.Current(), nullptr);
        EXPECT_FALSE(rig.Game.IsActive().Value());
        EXPECT_TRUE(rig.Titles.empty());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
}

TEST(MemoryGameTest, SettingsFindTheFirstRowOfASizeAndTheBoardShowsOnlyItsPlaces) {
    const MemoryGameSettings defaults = MemoryGameSettings::Default();
    for (MemoryGameSize size : AllMemoryGameSizes) EXPECT_NE(defaults.Find(size), nullptr) << ToString(size);

    // Two rows share Size6; the first, with 2 rows, must win over the one with 3.
    MemoryGameSettings settings{{{MemoryGameSize::Size6, 2, 3.5f}, {MemoryGameSize::Size6, 3, 9.0f}}};
    ASSERT_NE(settings.Find(MemoryGameSize::Size6), nullptr);
    EXPECT_EQ(settings.Find(MemoryGameSize::Size6)->rowCount, 2);
    EXPECT_EQ(settings.Find(MemoryGameSize::Size8), nullptr);

    const std::vector<bool> shown = ShownCardPlaces(MemoryGameSize::Size6, 20);
    // Of 20 places, indexes 0 to 5 are shown and 6 to 19 are not.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i < 6) << i;
}

}  // namespace
}  // namespace td::testing
