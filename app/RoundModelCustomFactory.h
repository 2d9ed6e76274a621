#pragma once
#include "core/RoundModel.h"
#include "games/puzzle/PuzzleGameRoundModel.h"
#include "games/scratch/ScratchRoundModel.h"

namespace td {

// Drag-and-drop kinds are played by the puzzle round model, the scratch kind by the scratch one.
class RoundModelCustomFactory final : public RoundModelFactory {
public:
    RoundModelCustomFactory(PuzzleGameRoundModel& puzzle, ScratchRoundModel& scratch)
        : _puzzle(puzzle), _scratch(scratch) {}
    IRoundModel& Create(GameType gameType) override;

private:
    PuzzleGameRoundModel& _puzzle;
    ScratchRoundModel& _scratch;
};

}  // namespace td
