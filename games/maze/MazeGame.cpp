#include "games/maze/MazeGame.h"

#include <fmt/format.h>

#include "core/GameSignals.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

MazeGame::MazeGame(RoundFactory roundFactory, SignalBus& bus, IRandom& random)
    : _roundFactory(std::move(roundFactory)), _bus(bus), _random(random) {
    TD_ASSERT(_roundFactory, "MazeGame needs a round factory; pass one that makes a MazeRound from its id");
}

std::string MazeGame::AddressBase(MazeTheme theme, MazeShape shape) {
    return fmt::format("MazeLevel - {0} {1}", ToString(theme), ToString(shape));
}

RoundTitle MazeGame::TitleFor(MazeTheme theme, MazeShape shape) {
    if (theme == MazeTheme::Water)
        return shape == MazeShape::Rect ? RoundTitle::MazeUnderwaterRect : RoundTitle::MazeUnderwaterCircle;
    return shape == MazeShape::Rect ? RoundTitle::MazeForestRect : RoundTitle::MazeForestCircle;
}

void MazeGame::StartNewRound(MazeTheme theme, MazeShape shape, std::int32_t fromNum, std::int32_t toNum) {
    // Checked before anything changes, so a bad button leaves the game as it was.
    if (!IsPlayable(theme))
        throw ArgumentOutOfRangeException("theme", std::to_string(static_cast<std::int32_t>(theme)),
                                          "The maze theme must be Water or Forest");
    if (!IsValid(shape))
        throw ArgumentOutOfRangeException("shape", std::to_string(static_cast<std::int32_t>(shape)),
                                          "The maze shape must be Rect or Circle");
    if (fromNum > toNum) {
        // A start button's range is a scene setting; play the levels it names rather than nothing.
        Log::Error("MazeGame: level range {0}..{1} is reversed; using {1}..{0}", fromNum, toNum);
        std::swap(fromNum, toNum);
    }

    _theme.Set(theme);
    IsActiveInternal.Set(true);
    auto round = _roundFactory(ChooseRoundId(theme, shape, fromNum, toNum));
    TD_ASSERT(round != nullptr, "the maze round factory must return a round");
    _rounds.Watch(
        round,
        [this, theme, shape, fromNum, toNum] {
            CurrentRoundInternal.Set(nullptr);
            RoundsCompletedInternal.OnNext(TitleFor(theme, shape));
            StartNewRound(theme, shape, fromNum, toNum);
        },
        [this] { IsActiveInternal.Set(false); });
    round->SendEvent(MazeRound::Event::Starting);
    CurrentRoundInternal.Set(round);
    _bus.Fire(RoundStartedSignal{TitleFor(theme, shape)});
}

std::string MazeGame::ChooseRoundId(MazeTheme theme, MazeShape shape, std::int32_t fromNum, std::int32_t toNum) {
    const std::string addressBase = AddressBase(theme, shape);
    std::vector<std::string> candidates;
    // 64-bit counter: a range ending at the largest 32-bit value must not overflow.
    for (std::int64_t i = fromNum; i <= toNum; ++i) candidates.push_back(fmt::format("{0} {1}", addressBase, i));
    // Random keys, stable order: every level equally likely, the previous one not excluded.
    return TakeRandom(candidates, 1, _random).front();
}

}  // namespace td
