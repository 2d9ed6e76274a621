/*
 * Checks which task phrase RoundTaskSpeaker says and when, with a real GameModel, a fake round and
 * a hand-moved clock. Games started through the model speak as each round starts and stay silent
 * when the delayed title comes. Titles fired on the bus with no such game running are spoken on
 * arrival.
 */
#include "core/RoundTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ElementSets.h"
#include "tests/common/AnnouncingRound.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

class RoundTaskTest : public ::testing::Test {
protected:
    RoundTaskTest() { model.Initialize(); }

    FrameScheduler clock;
    testing::DeclaredSignalBus bus;
    GameElementProviderMock elements;
    GameElementSetProviderMock sets;
    testing::AnnouncingRound round{bus};
    testing::OneRoundFactory factory{round};
    GameModel model{elements, sets, bus, factory, clock};
    // Declared before the speaker, whose callback appends to it.
    std::vector<std::string> said;
    RoundTaskSpeaker speaker{model, bus, [this](const std::string& term) { said.push_back(term); }};
};

TEST_F(RoundTaskTest, ASessionGameSaysItsTaskAsEachRoundStartsAndNotAgainWhenItsTitleComes) {
    using namespace ElementSets;
    struct Case {
        GameType type;
        const char* set;
        const char* term;
    };
    const Case cases[] = {
        {GameType::Shadows, Farm, "task_shadows"},
        {GameType::Shadows, Dinosaurs, "task_shadows"},
        {GameType::Shadows, Digits, "task_shadows_things"},  // a digit is no animal
        {GameType::Shadows, Shapes, "task_shadows_things"},
        {GameType::Halves, Africa, "task_halves"},
        {GameType::Feed, Farm, "task_feed"},
        {GameType::Houses, Dinosaurs, "task_houses"},
        {GameType::ScratchPictureDrawing, Farm, "task_scratch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        said.clear();
        model.StartGame(c.set, c.type);
        // Checked before the clock moves, so the phrase must come from the round's start and not
        // from its title.
        EXPECT_EQ(said, (std::vector<std::string>{c.term})) << "said as the board comes out";
        // Goes just past the title delay, so the title has been sent by the time the count is
        // checked.
        clock.Advance(GameModel::RoundTitleDelaySeconds + 0.1);
        EXPECT_EQ(said.size(), 1u) << "the round's late title says nothing more";

        // The second round starts inside this call. Advancing past its title as well shows that
        // each round adds exactly one phrase.
        bus.Fire(RoundFinishedSignal{});  // the model goes on to the next round
        clock.Advance(GameModel::RoundTitleDelaySeconds + 0.1);
        EXPECT_EQ(said, (std::vector<std::string>{c.term, c.term})) << "once more for the next round";
        // Ends the game so that the next case begins from a stopped model.
        model.StopGame();
    }
}

TEST_F(RoundTaskTest, AFullScreenGameSaysItsTaskWhenItsRoundTitleArrives) {
    struct Case {
        RoundTitle title;
        const char* term;  // empty: its game says it itself
    };
    const Case cases[] = {
        {RoundTitle::MazeUnderwaterRect, "task_maze_water"}, {RoundTitle::MazeUnderwaterCircle, "task_maze_water"},
        {RoundTitle::MazeForestRect, "task_maze_forest"},    {RoundTitle::MazeForestCircle, "task_maze_forest"},
        {RoundTitle::Memory4, "task_memory"},                {RoundTitle::Memory20, "task_memory"},
        {RoundTitle::PopitRect, "task_popit"},               {RoundTitle::PopitHexagon, "task_popit"},
        {RoundTitle::NumbersLearningBoxes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.title));
        said.clear();
        // Fired straight on the bus with no game started, so the title is the speaker's only cue.
        bus.Fire(RoundStartedSignal{c.title});
        // An empty term stands for silence, so it is compared with an empty list and not with a
        // list holding an empty string.
        EXPECT_EQ(said, std::string(c.term).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.term});
    }
}

}  // namespace
}  // namespace td
