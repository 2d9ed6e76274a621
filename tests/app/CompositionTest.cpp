/*
 * Builds the AppScope on a bare FrameScheduler and checks its wiring: which round model each kind
 * gets, and that the element sets are there right after construction. The model self-check then
 * has to pass as a whole.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppScope.h"
#include "app/SelfCheck.h"
#include "engine/core/Errors.h"

namespace td {
namespace {

TEST(CompositionTest, RoundFactoryServesEachKindItsRoundModel) {
    FrameScheduler clock;
    AppScope app(clock);
    // Comparing addresses proves that the factory hands out the scope's own model, not an equal
    // copy.
    for (auto type : {GameType::Shadows, GameType::Halves, GameType::Feed, GameType::Houses})
        EXPECT_EQ(&app.roundModelFactory.Create(type), &app.puzzleRoundModel);
    EXPECT_EQ(&app.roundModelFactory.Create(GameType::ScratchPictureDrawing), &app.scratchRoundModel);
    for (auto type : {GameType::Maze, GameType::Memory, GameType::Popit, GameType::NumbersLearning}) {
        try {
            app.roundModelFactory.Create(type);
            // Reached only when Create returns instead of throwing; the message names the kind
            // that did.
            ADD_FAILURE() << ToString(type);
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "param");
            EXPECT_EQ(e.ActualValue(), ToString(type));
        }
    }
}

TEST(CompositionTest, CatalogIsLoadedAtComposition) {
    FrameScheduler clock;
    AppScope app(clock);
    EXPECT_EQ(app.gameModel.SetModels().size(), 5u);
}

TEST(CompositionTest, SelfCheckChainsRoundsOfEveryKind) {
    std::ostringstream out;
    EXPECT_TRUE(RunModelSelfCheck(3, out)) << out.str();
}

}  // namespace
}  // namespace td
