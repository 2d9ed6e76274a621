#pragma once
// The counting game's room: its card (which starts it at once), its screen, its autoplay driver.
#include "core/GameModule.h"
#include "games/numbers/NumbersGame.h"
#include "games/numbers/views/NumbersScreen.h"

namespace td {

// The card starts the game through `start`: there is nothing to choose.
GameCard NumbersCard(std::function<void()> start);
std::vector<GamePlanRules> NumbersPlans();

class NumbersModule final : public GameModule {
public:
    explicit NumbersModule(const GameServices& services);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override;
    ReadOnlyObservable<bool> IsActive() const override { return _game.IsActive(); }
    Observable<RoundTitle> RoundsCompleted() const override { return _game.RoundsCompleted(); }
    bool HasOwnMusic() const override { return true; }
    std::optional<Observable<bool>> RoundPresent() const override;
    Node* ExitButton(GameType) const override { return _screen.ExitButtonNode(); }
    void Leave() override { PressIfShown(_screen.ExitButtonNode()); }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;
    std::optional<HintGesture> IdleHint(Vec2 screenSize) const override;

    const NumbersGame& Game() const { return _game; }
    const NumbersScreen& Screen() const { return _screen; }
    int Completed() const { return _completed; }

private:
    const GameServices& _services;
    NumbersGame _game;
    NumbersScreen _screen;
    int _completed = 0;
    Subscriptions _subscriptions;
};

}  // namespace td
