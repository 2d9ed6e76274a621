#pragma once
// The pop-it game: an open-ended toy with no score and no end. Each start makes a round of one
// board type; the round lasts until the child leaves, and the music is off while it runs.
#include <optional>
#include <string>
#include <string_view>

#include "core/GameTypes.h"
#include "core/NewGameBase.h"
#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/SignalBus.h"

namespace td {

namespace PopitModes {
inline constexpr std::string_view Rect = "rect";
inline constexpr std::string_view Hexagon = "hexagon";
}  // namespace PopitModes

class PopItRound {
public:
    PopItRound() = default;
    PopItRound(const PopItRound&) = delete;
    PopItRound& operator=(const PopItRound&) = delete;

    // Executed when the child leaves the game.
    Command<> Exit;

    ReadOnlyObservable<std::string> PopitType() const { return _type.AsReadOnly(); }

    // Sets the board type; the stream completes at the first execution of Exit.
    Observable<Unit> Run(const std::string& popitType);

private:
    ObservableValue<std::string> _type{std::string{}};
};

using PopItRoundPtr = std::shared_ptr<PopItRound>;

class PopItGame final : public NewGameBase<PopItRound> {
public:
    // musicOn is the games' music switch (never the parent's); the bus must have RoundStartedSignal declared.
    PopItGame(ObservableValue<bool>& musicOn, SignalBus& bus);

    // Throws ArgumentException("popitType") for a type other than "rect" or "hexagon"; the new
    // round is already published then.
    void StartGame(const std::string& popitType);

    static std::optional<RoundTitle> TitleFor(std::string_view popitType);

private:
    ObservableValue<bool>& _musicOn;
    SignalBus& _bus;
    bool _old = false;
    Subscription _music;
    Subscriptions _runs;
};

}  // namespace td
