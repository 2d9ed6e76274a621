// The round's conductor on the real models: zones laid out in time, the element brought in with
// the right picture, answers marking zones, the board cleared.
#include <gtest/gtest.h>

#include "tests/common/Elements.h"
#include "tests/games/puzzle/views/PuzzleViewsTestSupport.h"

namespace td {
namespace {

using Mode = DropZoneModel::DropZoneMode;

// Adds a log of the keys sent through ShowCommand. Nothing is logged until RecordShownKeys is
// called, so call it before the element is due. The subscription belongs to the derived class and
// is therefore destroyed before the draggable in the base.
class RoundPresenterTest : public testing::PuzzleScreenTest {
protected:
    std::vector<std::string> ShownKeys() const { return keys; }
    void RecordShownKeys() {
        record = draggable.ShowCommand.Subscribe([this](const std::string& key) { keys.push_back(key); });
    }
    std::vector<std::string> keys;
    Subscription record;
};

TEST_F(RoundPresenterTest, ZonesAreShownOneByOneEveryFourTenthsOfASecond) {
    // One list per zone rather than one time, so a zone shown twice fails the size check instead
    // of overwriting its first time.
    std::vector<std::vector<double>> shownAt(PuzzleScreen::ZoneCount);
    Subscriptions s;
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i)
        s += screen.zones[i].model->Mode.Subscribe([&, i](Mode m) {
            if (m == Mode::Shown) shownAt[i].push_back(clock.Now());
        });
    // The subscriptions must be in place before this call, since the first zone is expected at
    // 0.0, before any frame has run.
    Start("element_set_3", GameType::Shadows);
    Run(2.0);
    // The clock has not been ticked yet, so these are both absolute times and delays from the
    // start. Each 0.4 s gap is 24 frames of 1/60 s, so the times fall on frame ends and the tight
    // tolerance holds.
    const double expected[] = {0.0, 0.4, 0.8, 1.2};
    std::set<GameElementModelPtr> laid;
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shownAt[i].size(), 1u);
        EXPECT_NEAR(shownAt[i][0], expected[i], 1e-9);
        laid.insert(screen.zones[i].model->GameEllement.Value());
    }
    // The set drops duplicates, so a size of 4 proves that no element was laid on two zones.
    EXPECT_EQ(laid.size(), 4u) << "every zone gets its own element of the round";
    EXPECT_EQ(std::set<GameElementModelPtr>(round.RoundItems().begin(), round.RoundItems().end()), laid);
}

TEST_F(RoundPresenterTest, TheElementToDragShowsThePictureOfTheGame) {
    struct Case {
        const char* set;
        GameType type;
        std::string (*expected)(const GameElementModel&);
    };
    const Case cases[] = {
        {"element_set_2", GameType::Shadows, [](const GameElementModel& e) { return e.Id(); }},
        {"element_set_1", GameType::Feed, [](const GameElementModel& e) { return e.FoodId(); }},
        {"element_set_3", GameType::Houses, [](const GameElementModel& e) { return e.Id(); }},
    };
    RecordShownKeys();
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        // The recording lasts across all the cases, so the previous case's key has to go before
        // the count is checked.
        keys.clear();
        Start(c.set, c.type);
        const auto main = round.CurrentMainElement();
        // The two runs bracket the 1.6 s wait: nothing at 1.55 s, exactly one key by 1.65 s.
        Run(1.55);
        EXPECT_TRUE(keys.empty()) << "the element comes 1.6 s after the main element is chosen";
        Run(0.1);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], c.expected(*main));
        EXPECT_EQ(draggable.GameEllement.Value(), main);
        EXPECT_TRUE(draggable.IsReady().Value());
        EXPECT_EQ(screen.draggableImage->sprite, Picture(keys[0]));
        EXPECT_TRUE(screen.draggableImage->enabled);
        game.StopGame();
    }
}

TEST_F(RoundPresenterTest, AHalvesElementBringsTheHalfItsZoneDoesNotShow) {
    // A second element made under the same name as the one tested. In the Right case the two have
    // different sides, so taking the side of the wrong object would bring the wrong half.
    const auto main = testing::MakeElement("farm_3");
    GameElementDto dto;
    dto.Id = "farm_3";
    dto.LeftId = "farm_3_half_l";
    dto.RightId = "farm_3_half_r";
    const auto element = std::make_shared<GameElementModel>(dto);
    struct Case {
        HalfElementActiveSide zoneShows;
        const char* brought;
    };
    const Case cases[] = {{HalfElementActiveSide::Left, "farm_3_half_r"},
                          {HalfElementActiveSide::Right, "farm_3_half_l"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.zoneShows));
        auto sides = std::make_shared<HalfSides>();
        sides->Set(main, HalfElementActiveSide::Left);
        sides->Set(element, c.zoneShows);
        // No game is running here: when sides are passed in, they are enough to choose the half.
        EXPECT_EQ(screen.roundPresenter->PictureKeyFor(element, sides), c.brought);
    }

    // And in a real Halves round, for the side the round drew.
    RecordShownKeys();
    Start("element_set_1", GameType::Halves);
    const auto offered = round.CurrentMainElement();
    const auto side = round.ElementSides()->Find(offered);
    ASSERT_TRUE(side);
    Run(1.7);
    ASSERT_EQ(keys.size(), 1u);
    // The zone keeps the drawn side and the child drags the other: a zone showing Left is
    // completed by the picture under RightId.
    EXPECT_EQ(keys[0], *side == HalfElementActiveSide::Left ? offered->RightId() : offered->LeftId());
    EXPECT_EQ(ZoneHolding(offered)->model->HalfSide, *side);
}

// With no sides and no game there is nothing to choose a key by, and the presenter throws rather
// than return an empty key.
TEST_F(RoundPresenterTest, NoRunningGameHasNoPictureRule) {
    EXPECT_THROW(screen.roundPresenter->PictureKeyFor(testing::MakeElement("d1"), nullptr),
                 ArgumentOutOfRangeException);
}

TEST_F(RoundPresenterTest, AStopDuringTheWaitCancelsTheElement) {
    RecordShownKeys();
    Start("element_set_2", GameType::Shadows);
    // Stops at 1.0 s, before the element is due at 1.6 s. The 2 s that follow run past that
    // moment, so a timer left alive would show up in the log.
    Run(1.0);
    game.StopGame();
    Run(2.0);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(screen.draggableImage->enabled);
    EXPECT_FALSE(draggable.IsReady().Value());
}

TEST_F(RoundPresenterTest, ACorrectAnswerForAnElementOnNoZoneChangesNoZone) {
    Start("element_set_2", GameType::Shadows);
    // By 1.7 s the fourth zone, due at 1.2 s, is shown and the element, due at 1.6 s, has arrived.
    Run(1.7);
    // The signal is fired straight on the bus, without the round judging a drop. It carries a new
    // object with the main element's id, so zones must be matched by identity, not by id.
    bus.Fire(CorrectAnswerSignal{testing::MakeElement(round.CurrentMainElement()->Id())});
    for (auto& zone : screen.zones) EXPECT_EQ(zone.model->Mode.Value(), Mode::Shown);

    // The element itself solves the first zone holding it, and only that one.
    bus.Fire(CorrectAnswerSignal{screen.zones[2].model->GameEllement.Value()});
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i)
        EXPECT_EQ(screen.zones[i].model->Mode.Value(), i == 2 ? Mode::Solved : Mode::Shown) << i;
}

TEST_F(RoundPresenterTest, AStopClearsTheBoardAndEmptiesTheZones) {
    Start("element_set_3", GameType::Shadows);
    Run(2.0);
    game.StopGame();
    // No frame runs between the stop and these checks, so the zones have to be cleared within the
    // StopGame call itself.
    for (auto& zone : screen.zones) {
        EXPECT_EQ(zone.model->Mode.Value(), Mode::Hidden);
        EXPECT_EQ(zone.model->GameEllement.Value(), nullptr);
        EXPECT_FALSE(zone.shadowImage->enabled);
    }
    EXPECT_FALSE(canvasNode->ActiveSelf()) << "the game canvas goes with the game";
}

TEST_F(RoundPresenterTest, AGameStartedAgainMidLayOutShowsOnlyTheNewRound) {
    Start("element_set_2", GameType::Shadows);
    // At 0.5 s two zones are shown, at 0.0 and 0.4, and two are still waiting. Those waits would
    // end inside the second game if the stop did not cancel them.
    Run(0.5);
    game.StopGame();
    Start("element_set_1", GameType::Shadows);
    Run(2.0);
    for (auto& zone : screen.zones) {
        ASSERT_TRUE(zone.model->GameEllement.Value());
        // The second game uses another element set, so an element left over from the first would
        // be noticed by its bundle name.
        EXPECT_EQ(zone.model->GameEllement.Value()->AssetBundleName(), "farm");
        EXPECT_EQ(zone.model->Mode.Value(), Mode::Shown);
        EXPECT_TRUE(zone.shadowImage->enabled) << "its view heard the Shown";
        EXPECT_EQ(zone.shadowImage->sprite, Picture(zone.model->GameEllement.Value()->Id()));
    }
}

}  // namespace
}  // namespace td
