#pragma once
// The numbers (counting) game: started by the menu's buttons through Run, left through the round's
// close button. The play itself is run by NumbersRoundPresenter.
#include <cstdint>
#include <string_view>

#include "core/NewGameBase.h"
#include "engine/core/Command.h"
#include "engine/core/SignalBus.h"

namespace td {

enum class NumberLearningGame : std::int32_t {
    CalcImages = 0,
};
std::string_view ToString(NumberLearningGame mode);

// Published while the game runs; carries nothing.
struct CalcRound {};

class NumbersGame final : public NewGameBase<CalcRound> {
public:
    // The bus must have the game signals declared (RoundStartedSignal is fired on each Run).
    explicit NumbersGame(SignalBus& bus);
    ~NumbersGame() override;

    // Executed by the start buttons. The game's own subscription is made here, first, so any later
    // subscriber already sees IsActive true.
    const Command<NumberLearningGame>& Run() const { return _run; }

    void Stop();
    // Told by the round's presenter when the child has answered a board right.
    void RoundCompleted();
    // Drops the game's subscription to Run; later executions start nothing.
    void Dispose();

private:
    void OnRun(NumberLearningGame mode);

    SignalBus& _bus;
    Command<NumberLearningGame> _run;
    Subscriptions _disposable;
};

// The menu's start button: each click runs the game in its mode.
class StartNumbersLearningGameButton final {
public:
    StartNumbersLearningGameButton(NumbersGame& game, NumberLearningGame mode) : _game(game), _mode(mode) {}
    void Click() const { _game.Run().Execute(_mode); }

private:
    NumbersGame& _game;
    NumberLearningGame _mode;
};

}  // namespace td
