/*
 * Maps each supported game type to one of two round models that are owned elsewhere, so repeated
 * calls return the same object rather than a fresh one.
 */
#include "app/RoundModelCustomFactory.h"

#include <fmt/format.h>

#include "engine/core/Errors.h"

namespace td {

IRoundModel& RoundModelCustomFactory::Create(GameType gameType) {
    switch (gameType) {
        case GameType::Shadows:
        case GameType::Halves:
        case GameType::Feed:
        case GameType::Houses: return _puzzle;
        case GameType::ScratchPictureDrawing: return _scratch;
        default:
            // A game type without a case above ends here, so a new kind must be added to the
            // switch before it can be played.
            throw ArgumentOutOfRangeException("param", std::string(ToString(gameType)),
                                              fmt::format("no round model plays game type '{}'", ToString(gameType)));
    }
}

}  // namespace td
