#pragma once
// The memory game's room: its card with the board sizes and sets, its screen, its autoplay driver.
#include <string>
#include <vector>

#include "core/GameModule.h"
#include "games/memory/MemoryGame.h"
#include "games/memory/views/MemoryScreen.h"

namespace td {

// The sets a board may be dealt from. White cards would hide white pictures: no digits, no shapes.
std::vector<std::string> MemorySets();
// The card: a toggle per board size over one button per set; both act on `game`.
GameCard MemoryCard(MemoryGame& game);
std::vector<GamePlanRules> MemoryPlans();

class MemoryModule final : public GameModule {
public:
    explicit MemoryModule(const GameServices& services);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override { return {MemoryCard(_game)}; }
    ReadOnlyObservable<bool> IsActive() const override { return _game.IsActive(); }
    Observable<RoundTitle> RoundsCompleted() const override { return _game.RoundsCompleted(); }
    bool HasOwnMusic() const override { return true; }
    std::optional<Observable<bool>> RoundPresent() const override;
    Node* ExitButton(GameType) const override { return _screen.exitButton; }
    void Leave() override { PressIfShown(_screen.exitButton); }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;
    std::optional<HintGesture> IdleHint(Vec2 screenSize) const override;

    const MemoryGame& Game() const { return _game; }
    const MemoryScreen& Screen() const { return _screen; }
    int Completed() const { return _completed; }

private:
    const GameServices& _services;
    MemoryGame _game;
    MemoryScreen _screen;
    int _completed = 0;
    Subscriptions _subscriptions;
};

}  // namespace td
