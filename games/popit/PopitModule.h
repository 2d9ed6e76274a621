#pragma once
// The pop-it toy's room: its card with the two boards, its screen, its autoplay driver.
#include <memory>
#include <string>
#include <vector>

#include "core/GameModule.h"
#include "games/popit/PopItGame.h"
#include "games/popit/views/PopItScreen.h"

namespace td {

// The boards, in button order.
std::vector<std::string> OfferedPopitBoards();
// The card; each board's button starts the toy through `start` with its board type.
GameCard PopitCard(std::function<void(const std::string& board)> start);
std::vector<GamePlanRules> PopitPlans();

class PopitModule final : public GameModule {
public:
    // The toy plays its music only while the parent's music switch is on.
    PopitModule(const GameServices& services, ObservableValue<bool>& musicOn);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override;
    ReadOnlyObservable<bool> IsActive() const override { return _game.IsActive(); }
    // A toy without rounds: nothing is ever completed.
    Observable<RoundTitle> RoundsCompleted() const override { return _game.RoundsCompleted(); }
    Node* ExitButton(GameType) const override { return _screen.ExitButtonNode(); }
    void Leave() override { PressIfShown(_screen.ExitButtonNode()); }
    std::string OpenChoice() const override {
        auto round = _game.CurrentRound().Value();
        return round ? round->PopitType().Value() : std::string();
    }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;
    std::optional<HintGesture> IdleHint(Vec2 screenSize) const override;

    const PopItGame& Game() const { return _game; }
    const PopItScreen& Screen() const { return _screen; }

private:
    const GameServices& _services;
    PopItGame _game;
    PopItScreen _screen;
};

}  // namespace td
