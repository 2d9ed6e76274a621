/*
 * Tests the rules of one puzzle round without views: which elements it takes, in what order it
 * announces them, how a drop is judged and when the result timers fire. StartRound picks the
 * round's items and announces the first; a Reached call with the right zone moves on to the next,
 * and one with a wrong zone makes the draggable ready again. The board helper drops elements on
 * zones, and time passes through the shared clock's Advance. Further tests take the checkers, the
 * draggable model and the zone factory on their own.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Errors.h"
#include "tests/common/Elements.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/puzzle/Board.h"

namespace td {
namespace {

using testing::MakeElement;

// Members are built top to bottom, and round, zoneFactory and board are given ones declared above
// them, so keep this order. The fixed seed makes the shuffles repeat from run to run.
class PuzzleRoundTest : public ::testing::Test {
protected:
    FrameScheduler clock;
    Random random{99};
    testing::DeclaredSignalBus bus;
    CheckerFactory checkers;
    ColoredElementLogic colors{clock};
    DraggableElementModel draggable;
    DropZoneCache cache;
    DropZoneModelFactory zoneFactory{cache};
    PuzzleGameRoundModel round{checkers, bus, colors, draggable, random, clock};
    testing::Board board{bus, round, zoneFactory};
};

TEST_F(PuzzleRoundTest, FewerThanFourElementsRefuseToStart) {
    std::vector<GameElementModelPtr> three = {MakeElement("a"), MakeElement("b"), MakeElement("c")};
    int starts = 0;
    auto s = bus.Subscribe<RoundStartingSignal>([&] { ++starts; });
    try {
        round.StartRound(GameType::Shadows, three);
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "items");
        EXPECT_STREQ(e.what(), "Can't start round with 3 element, 4 minimum required");
    }
    // The count is checked before RoundStartingSignal goes out, so a refused start leaves no
    // listener half prepared.
    EXPECT_EQ(starts, 0);
}

TEST_F(PuzzleRoundTest, FourElementsAreAllUsedInEveryOrder) {
    std::vector<GameElementModelPtr> four = {MakeElement("a"), MakeElement("b"), MakeElement("c"), MakeElement("d")};
    std::set<std::string> firstOffered, firstZone;
    // A single round shows just one order. 200 rounds give each of the four elements ample chance
    // to be offered first and to sit on the first zone.
    for (int i = 0; i < 200; ++i) {
        round.StartRound(GameType::Shadows, four);
        // The set compares pointers, so a size of 4 means that no model was used twice.
        EXPECT_EQ(std::set<GameElementModelPtr>(round.RoundItems().begin(), round.RoundItems().end()).size(), 4u);
        firstOffered.insert(round.CurrentMainElement()->Id());
        firstZone.insert(board.ZoneIds()[0]);
    }
    EXPECT_EQ(firstOffered.size(), 4u);
    EXPECT_EQ(firstZone.size(), 4u);
}

TEST_F(PuzzleRoundTest, TintingFollowsTheFirstItemsId) {
    struct Case {
        const char* id;
        bool tinted;
    };
    // The prefix decides: digit_ and shape_ switch the tint on, while d4 shows that a leading d is
    // not enough.
    const Case cases[] = {{"digit_3", true}, {"shape_10", true}, {"farm_1", false}, {"d4", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Four separate models share one id, so whichever the shuffle puts first carries the id
        // under test.
        std::vector<GameElementModelPtr> same = {MakeElement(c.id), MakeElement(c.id), MakeElement(c.id), MakeElement(c.id)};
        round.StartRound(GameType::Feed, same);
        EXPECT_EQ(colors.IsActive().Value(), c.tinted);
    }
}

TEST_F(PuzzleRoundTest, AnnouncesEachMainElementWithTheRoundsSides) {
    std::vector<GameElementModelPtr> set = {MakeElement("a"), MakeElement("b"), MakeElement("c"), MakeElement("d"), MakeElement("e")};
    std::vector<RoundEventArgs> events;
    auto s = round.RoundEventObservable().Subscribe([&](const RoundEventArgs& e) { events.push_back(e); });
    round.StartRound(GameType::Halves, set);
    // The start announces the first element and each of the three right drops the next one, which
    // makes 1 + 3 = 4 events.
    for (int i = 0; i < 3; ++i) board.DropMainOnItsZone();
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].EventType, RoundEventType::MainEllementSelected);
        ASSERT_EQ(events[i].RoundItems.size(), 1u);
        EXPECT_EQ(events[i].RoundItems[0], round.RoundItems()[i]);
        EXPECT_EQ(events[i].HalfModeActiveSides, round.ElementSides());
    }
}

TEST_F(PuzzleRoundTest, CorrectAnswerHandlersRunBeforeTheNextElementIsAnnounced) {
    std::vector<std::string> order;
    auto a = bus.Subscribe<CorrectAnswerSignal>([&] { order.push_back("correct"); });
    auto b = round.RoundEventObservable().Subscribe([&] { order.push_back("next"); });
    round.StartRound(GameType::Shadows, {MakeElement("a"), MakeElement("b"), MakeElement("c"), MakeElement("d")});
    board.DropMainOnItsZone();
    // The first "next" comes from StartRound. The right drop then fires CorrectAnswerSignal before
    // the new element is announced, so its handlers run ahead of those that react to the next
    // element.
    EXPECT_EQ(order, (std::vector<std::string>{"next", "correct", "next"}));
}

TEST_F(PuzzleRoundTest, OnlyAWrongDropMakesTheElementReadyAgain) {
    int readies = 0;
    auto s = draggable.SetReady.Subscribe([&] { ++readies; });
    round.StartRound(GameType::Shadows, {MakeElement("a"), MakeElement("b"), MakeElement("c"), MakeElement("d")});
    board.DropMainOnItsZone();
    // After a right drop the round leaves readiness alone; it does not call SetReady for the
    // element that follows.
    EXPECT_EQ(readies, 0);
    round.Reached(board.OtherZoneThan(round.CurrentMainElement()));
    EXPECT_EQ(readies, 1);
}

TEST_F(PuzzleRoundTest, ShadowsAndHalvesAskForIdentityNotForId) {
    // Two models of the same record are different elements.
    auto a1 = MakeElement("a"), a2 = MakeElement("a");
    DropZoneModel zone;
    zone.GameEllement.Set(a1);
    // The zone is already solved and a1 is still accepted, so these two checkers do not look at
    // the mode. Only the model's identity counts: a2 has the same id and is refused.
    zone.Mode.Set(DropZoneModel::DropZoneMode::Solved);
    for (auto type : {GameType::Shadows, GameType::Halves}) {
        auto checker = checkers.Create(type);
        EXPECT_TRUE(checker->IsCorrect(zone, a1));
        EXPECT_FALSE(checker->IsCorrect(zone, a2));
    }
}

TEST_F(PuzzleRoundTest, FeedAndHousesCompareIdsIgnoringCaseOnShownZonesOnly) {
    struct Case {
        GameType type;
        const char* zoneKey;
        const char* mainKey;
        DropZoneModel::DropZoneMode mode;
        bool correct;
    };
    // food_1 against food_10 shows that whole keys are compared, not prefixes. The Solved and
    // Hidden rows have equal keys and are still refused, because the zone must be Shown.
    const Case cases[] = {
        {GameType::Feed, "food_1", "FOOD_1", DropZoneModel::DropZoneMode::Shown, true},
        {GameType::Feed, "food_1", "food_10", DropZoneModel::DropZoneMode::Shown, false},
        {GameType::Feed, "food_1", "food_1", DropZoneModel::DropZoneMode::Solved, false},
        {GameType::Feed, "food_1", "food_1", DropZoneModel::DropZoneMode::Hidden, false},
        {GameType::Houses, "h2", "H2", DropZoneModel::DropZoneMode::Shown, true},
        {GameType::Houses, "h1", "h3", DropZoneModel::DropZoneMode::Shown, false},
        {GameType::Houses, "", "", DropZoneModel::DropZoneMode::Shown, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.type)) + " " + c.zoneKey + "/" + c.mainKey);
        bool feed = c.type == GameType::Feed;
        DropZoneModel zone;
        // The key goes in as the second argument for Feed and as the third for Houses. The element
        // ids x and y differ in each case, so a match cannot come from them.
        zone.GameEllement.Set(feed ? MakeElement("x", c.zoneKey) : MakeElement("x", "", c.zoneKey));
        zone.Mode.Set(c.mode);
        auto main = feed ? MakeElement("y", c.mainKey) : MakeElement("y", "", c.mainKey);
        EXPECT_EQ(checkers.Create(c.type)->IsCorrect(zone, main), c.correct);
    }
}

// Asking for a checker of a kind without a rule throws at once, with the kind's name in the
// message, instead of returning null.
TEST_F(PuzzleRoundTest, NoRuleForOtherKinds) {
    try {
        checkers.Create(GameType::ScratchPictureDrawing);
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "correction checker not implemented for game type 'ScratchPictureDrawing'");
    }
}

TEST_F(PuzzleRoundTest, ASecondFinishedRoundReplacesTheFirstsTimers) {
    int shown = 0, finished = 0;
    auto a = bus.Subscribe<RoundResultsShownSignal>([&] { ++shown; });
    auto b = bus.Subscribe<RoundFinishedSignal>([&] { ++finished; });
    std::vector<GameElementModelPtr> set = {MakeElement("a"), MakeElement("b"), MakeElement("c"), MakeElement("d")};
    round.StartRound(GameType::Shadows, set);
    for (int i = 0; i < 4; ++i) board.DropMainOnItsZone();
    // The first round finished at 0 s, so its results are due to be cleared at 5 s and the round
    // to end at 6 s. At 3 s neither has happened.
    clock.Advance(3.0);
    round.StartRound(GameType::Shadows, set);  // a new round does not touch the timers...
    for (int i = 0; i < 4; ++i) board.DropMainOnItsZone();  // ...its own finish replaces them
    // The clock is now at 7 s, past both of the first round's times, yet nothing was shown: the
    // second finish at 3 s moved them to 8 s and 9 s.
    clock.Advance(4.0);
    EXPECT_EQ(shown, 0);
    // At 9.5 s both of the second round's timers have fired, once each. Had the first pair
    // survived, the counts would be 2.
    clock.Advance(2.5);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(finished, 1);
}

TEST(DraggableElementModelTest, IsReadyFollowsSetReadyAndReached) {
    DraggableElementModel model;
    std::vector<bool> seen;
    auto s = model.IsReady().Subscribe([&](bool v) { seen.push_back(v); });
    int reached = 0;
    auto r = model.ReachedObservable().Subscribe([&] { ++reached; });
    EXPECT_FALSE(model.IsReady().Value());
    model.SetReady.Execute();
    model.SetReady.Execute();
    auto zone = std::make_shared<DropZoneModel>();
    model.Reached(zone);
    model.Reached(zone);
    // Subscribing to IsReady does not deliver the current false, and repeating SetReady or Reached
    // adds no entry. ReachedObservable is different: it reports both calls, even when the model
    // was no longer ready.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(reached, 2);
}

TEST(DropZoneModelTest, FactoryMakesDistinctGuidsAndCachesInOrder) {
    DropZoneCache cache;
    DropZoneModelFactory factory(cache);
    auto a = factory.Create();
    auto b = factory.Create();
    EXPECT_NE(a->Id().Value(), b->Id().Value());
    EXPECT_EQ(cache.All(), (std::vector<DropZoneModelPtr>{a, b}));
    const std::string& id = a->Id().Value();
    // The id has the usual GUID layout 8-4-4-4-12: 32 digits and four dashes, at indexes 8, 13, 18
    // and 23.
    ASSERT_EQ(id.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[i], '-');
    EXPECT_EQ(a->Mode.Value(), DropZoneModel::DropZoneMode::Hidden);
    EXPECT_EQ(a->HalfSide, HalfElementActiveSide::Left);

    int notices = 0;
    auto s = a->Mode.Subscribe([&] { ++notices; });
    // Setting the value that Mode already has must not notify, so the count stays at the one call
    // made on subscribing.
    a->Mode.Set(DropZoneModel::DropZoneMode::Hidden);
    EXPECT_EQ(notices, 1);  // the current value only
}

}  // namespace
}  // namespace td
