/*
 * Pins down the names, numeric values and order of the game's enums and signals, and how a round
 * event wraps a single element.
 */
#include <gtest/gtest.h>

#include "core/GameSignals.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

// The numbers are fixed as well as the names: an enumerator inserted ahead of NumbersLearning
// would shift its 8, and one ahead of NumbersLearningBoxes its 20.
TEST(GameTypesTest, NamesAndValuesAsReported) {
    EXPECT_EQ(ToString(GameType::NumbersLearning), "NumbersLearning");
    EXPECT_EQ(static_cast<int>(GameType::NumbersLearning), 8);
    EXPECT_EQ(ToString(RoundTitle::MazeUnderwaterRect), "MazeUnderwaterRect");
    EXPECT_EQ(static_cast<int>(RoundTitle::NumbersLearningBoxes), 20);
    EXPECT_EQ(ToString(RoundTitle::NumbersLearningBoxes), "NumbersLearningBoxes");
    EXPECT_EQ(HalfElementActiveSideExtensions::GetOther(HalfElementActiveSide::Left), HalfElementActiveSide::Right);
    EXPECT_EQ(HalfElementActiveSideExtensions::GetOther(HalfElementActiveSide::Right), HalfElementActiveSide::Left);
}

TEST(GameSignalsTest, EightSignalsDeclaredInTheirOrder) {
    testing::DeclaredSignalBus bus;
    // std::type_index makes the types comparable as values, so the vectors match only if the same
    // signals were declared in the same sequence.
    const std::vector<std::type_index> expected = {
        typeid(CorrectAnswerSignal),     typeid(IncorrectAnswerSignal),          typeid(GameInterruptedSignal),
        typeid(RoundStartingSignal),     typeid(RoundStartedSignal),             typeid(RoundResultsShownSignal),
        typeid(StartShowingRoundResultsSignal), typeid(RoundFinishedSignal)};
    EXPECT_EQ(bus.DeclaredTypes(), expected);
}

TEST(GameSignalsTest, RoundEventWithOneElementHoldsJustIt) {
    GameElementDto dto;
    dto.Id = "d1";
    auto element = std::make_shared<GameElementModel>(dto);
    // The conversion to GameElementModelPtr passes one element, not a list; the constructor must
    // wrap it in a list of one.
    RoundEventArgs args(RoundEventType::MainEllementSelected, GameElementModelPtr(element));
    ASSERT_EQ(args.RoundItems.size(), 1u);
    EXPECT_EQ(args.RoundItems[0], element);
    EXPECT_EQ(args.HalfModeActiveSides, nullptr);
}

}  // namespace
}  // namespace td
