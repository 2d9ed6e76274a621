#pragma once
// The maze game: starts maze rounds and chains them endlessly (a new random level of the same range
// after each completed maze) until the child leaves through the exit button.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameTypes.h"
#include "core/NewGameBase.h"
#include "core/RoundChain.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Random.h"
#include "engine/core/SignalBus.h"
#include "games/maze/MazeRound.h"
#include "games/maze/MazeTypes.h"

namespace td {

class MazeGame final : public NewGameBase<MazeRound> {
public:
    using RoundFactory = std::function<MazeRoundPtr(std::string id)>;

    // The bus must have the game signals declared (RoundStartedSignal is fired on each round).
    MazeGame(RoundFactory roundFactory, SignalBus& bus, IRandom& random);

    // Starts the maze game, or the next maze of a running one, on a random level of
    // fromNum..toNum (inclusive). Throws ArgumentException for a theme or shape outside their values.
    // A reversed range is logged and read the other way round.
    void StartNewRound(MazeTheme theme, MazeShape shape, std::int32_t fromNum, std::int32_t toNum);

    ReadOnlyObservable<MazeTheme> Theme() const { return _theme.AsReadOnly(); }

    // "MazeLevel - Water Rect"
    static std::string AddressBase(MazeTheme theme, MazeShape shape);
    static RoundTitle TitleFor(MazeTheme theme, MazeShape shape);

private:
    std::string ChooseRoundId(MazeTheme theme, MazeShape shape, std::int32_t fromNum, std::int32_t toNum);
    RoundFactory _roundFactory;
    SignalBus& _bus;
    IRandom& _random;
    ObservableValue<MazeTheme> _theme{MazeTheme::None};
    RoundChain<MazeRound> _rounds;
};

}  // namespace td
