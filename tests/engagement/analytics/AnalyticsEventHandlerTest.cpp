/*
 * Checks how menu choices, game starts and round signals turn into analytics events. The fixture
 * wires a real GameModel and MenuModel to an AnalyticsEventHandler, whose calls are recorded in a
 * journal by RecordingAnalytics. Game kinds come from changes to the menu's GameType, round titles
 * from RoundStartedSignal on the bus, and game starts from the GameModel. Titles of a started game
 * arrive after a delay, so those tests move the frame clock by hand before reading the journal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameModel.h"
#include "engagement/analytics/AnalyticsEventHandler.h"
#include "navigation/menu/MenuModel.h"
#include "tests/common/AnnouncingRound.h"
#include "tests/common/GameSignalBus.h"
#include "tests/engagement/analytics/RecordingAnalytics.h"

namespace td {
namespace {

using testing::AnalyticsCall;
using testing::AnnouncingRound;
using testing::OneRoundFactory;
using testing::RecordingAnalytics;

// One sent event as "name mode=Feed set_name=..." for short comparisons.
std::string Describe(const AnalyticsCall& call) {
    // An event sent without parameters gives just its name. Otherwise pairs are appended in the
    // order they were sent, so comparing these strings also checks the order of keys.
    std::string text = call.name;
    if (call.parameters)
        for (auto& [key, value] : *call.parameters) text += " " + key + "=" + AnalyticsValueText(value);
    return text;
}

class AnalyticsEventHandlerTest : public ::testing::Test {
protected:
    // The constructor body runs after the member initializers, so the handler below is already
    // built when the game model is initialized.
    AnalyticsEventHandlerTest() { gameModel.Initialize(); }

    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (auto& call : journal) sent.push_back(Describe(call));
        return sent;
    }

    // Members are built in this order and destroyed in reverse, and the later ones are constructed
    // from the earlier ones. The handler comes last because it needs the analytics, menu, model
    // and bus, and it is therefore the first to go. Moving a member above something it is built
    // from would hand it an unbuilt object.
    FrameScheduler clock;
    testing::DeclaredSignalBus bus;
    GameElementProviderMock elements;
    GameElementSetProviderMock sets;
    AnnouncingRound round{bus};
    OneRoundFactory factory{round};
    GameModel gameModel{elements, sets, bus, factory, clock};
    MenuModel menu;
    std::vector<AnalyticsCall> journal;
    RecordingAnalytics analytics{journal};
    std::unique_ptr<AnalyticsEventHandler> handler =
        std::make_unique<AnalyticsEventHandler>(analytics, menu, gameModel, bus);
};

TEST_F(AnalyticsEventHandlerTest, EachGameKindChosenInTheMenuIsReportedByName) {
    struct Case {
        GameType type;
        const char* mode;
    };
    const Case cases[] = {
        {GameType::Shadows, "Shadows"},
        {GameType::Halves, "Halves"},
        {GameType::Feed, "Feed"},
        {GameType::Houses, "Houses"},
        {GameType::ScratchPictureDrawing, "ScratchPictureDrawing"},
        {GameType::Maze, "Maze"},
        {GameType::Memory, "Memory"},
        {GameType::Popit, "Popit"},
        {GameType::NumbersLearning, "NumbersLearning"},
    };
    // The handler has existed since the fixture was built, so an event for the menu's starting
    // value would already be in the journal here.
    EXPECT_TRUE(journal.empty()) << "the menu's initial none sends nothing";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mode);
        journal.clear();
        menu.GameType = test.type;
        menu.GameType = std::nullopt;  // back to the top level: nothing
        // Two assignments but one event: the size check is what proves that going back to none is
        // silent. It also guards the indexing below.
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].name, "game_mode_selected");
        EXPECT_EQ(journal[0].parameters, (AnalyticsParameters{{"mode", std::string(test.mode)}}));
    }
}

// Four assignments give two events. The second Feed equals the current value and so is no change,
// none sends nothing, and the last Feed counts as a new choice because none came between.
TEST_F(AnalyticsEventHandlerTest, ChoosingAgainAfterGoingBackSendsAgainButARepeatDoesNot) {
    menu.GameType = GameType::Feed;
    menu.GameType = GameType::Feed;
    menu.GameType = std::nullopt;
    menu.GameType = GameType::Feed;
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_mode_selected mode=Feed", "game_mode_selected mode=Feed"}));
}

TEST_F(AnalyticsEventHandlerTest, EveryRoundStartedSignalIsReportedWithItsTitle) {
    struct Case {
        RoundTitle title;
        const char* name;
    };
    const Case cases[] = {
        {RoundTitle::ShadowsSets, "ShadowsSets"},
        {RoundTitle::ShadowsDigits, "ShadowsDigits"},
        {RoundTitle::ShadowsShapes, "ShadowsShapes"},
        {RoundTitle::Halves, "Halves"},
        {RoundTitle::Feed, "Feed"},
        {RoundTitle::Houses, "Houses"},
        {RoundTitle::ScratchPictureDrawing, "ScratchPictureDrawing"},
        {RoundTitle::MazeForestCircle, "MazeForestCircle"},
        {RoundTitle::MazeForestRect, "MazeForestRect"},
        {RoundTitle::MazeUnderwaterCircle, "MazeUnderwaterCircle"},
        {RoundTitle::MazeUnderwaterRect, "MazeUnderwaterRect"},
        {RoundTitle::Memory4, "Memory4"},
        {RoundTitle::Memory6, "Memory6"},
        {RoundTitle::Memory8, "Memory8"},
        {RoundTitle::Memory10, "Memory10"},
        {RoundTitle::Memory12, "Memory12"},
        {RoundTitle::Memory16, "Memory16"},
        {RoundTitle::Memory20, "Memory20"},
        {RoundTitle::PopitRect, "PopitRect"},
        {RoundTitle::PopitHexagon, "PopitHexagon"},
        {RoundTitle::NumbersLearningBoxes, "NumbersLearningBoxes"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        journal.clear();
        // The signal is fired straight on the bus without starting a game, so there is no
        // game_mode_started beside it and the journal holds a single entry.
        bus.Fire(RoundStartedSignal{test.title});
        ASSERT_EQ(journal.size(), 1u) << "a mini-game round sends round_started only";
        EXPECT_EQ(journal[0].name, "round_started");
        EXPECT_EQ(journal[0].parameters, (AnalyticsParameters{{"title", std::string(test.name)}}));
    }
}

TEST_F(AnalyticsEventHandlerTest, EachRoundOfADragAndDropGameReportsItsStartAndTitle) {
    // The start is reported at once, with the game kind and the set name, while the title is still
    // waiting for its delay.
    gameModel.StartGame("element_set_4", GameType::Shadows);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_mode_started mode=Shadows set_name=element_set_4"}));
    // The extra hundredth of a second carries the clock just past the delay, so the pending title
    // is sent. The same step is needed again after the next round begins.
    clock.Advance(GameModel::RoundTitleDelaySeconds + 0.01);
    bus.Fire(RoundFinishedSignal{});  // the next round of the same game
    clock.Advance(GameModel::RoundTitleDelaySeconds + 0.01);
    // Each round adds a start and then its title, so two rounds give four entries. The second
    // start repeats the mode and set name, although StartGame was called once.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "game_mode_started mode=Shadows set_name=element_set_4",
                          "round_started title=ShadowsDigits",
                          "game_mode_started mode=Shadows set_name=element_set_4",
                          "round_started title=ShadowsDigits",
                      }));
    EXPECT_EQ(journal[0].parameters->at(0).first, "mode") << "keys in the order given";
}

TEST_F(AnalyticsEventHandlerTest, OnlyTheStartingGameEventIsReported) {
    gameModel.StartGame("element_set_1", GameType::Feed);
    clock.Advance(GameModel::RoundTitleDelaySeconds + 0.01);  // a title still pending would fire even after a stop
    journal.clear();
    gameModel.StopGame();
    // Gives anything delayed by the stop time to show up, so an empty journal means more than that
    // nothing was sent immediately.
    clock.Advance(5);
    EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(Sent());
}

TEST_F(AnalyticsEventHandlerTest, NothingIsSentOnceTheHandlerIsGone) {
    // Destroying the handler must end its subscriptions to the menu, the bus and the game model.
    // The three actions below each exercise one of these sources while the sources themselves live
    // on.
    handler.reset();
    menu.GameType = GameType::Memory;
    bus.Fire(RoundStartedSignal{RoundTitle::Memory8});
    gameModel.StartGame("element_set_1", GameType::Feed);
    clock.Advance(3);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace td
