#pragma once
// The scratch picture's room: its card and sets, its screen, its autoplay driver.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SessionGameModule.h"
#include "games/scratch/ScratchRoundModel.h"
#include "games/scratch/views/ScratchInputService.h"
#include "games/scratch/views/ScratchScreen.h"

namespace td {

// No digits or shapes: a plain white picture is a dull reveal.
std::vector<std::string> ScratchSets();
// The card; each set button starts a scratch session through `start`.
GameCard ScratchCard(std::function<void(const std::string& set)> start);
std::vector<GamePlanRules> ScratchPlans();

struct ScratchModels {
    GameModel& gameModel;
    ScratchRoundModel& roundModel;
    // Puts the session's home button into the screen's controls; returns the button.
    std::function<Node*(Node& controls)> buildExitButton;
    // Puts the win's celebration on the screen's effects layer.
    std::function<void(Node& effects)> buildWinEffect;
};

class ScratchModule final : public SessionGameModule {
public:
    ScratchModule(const GameServices& services, ScratchModels models);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override;
    Node* ExitButton(GameType) const override { return _exit; }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;

    const ScratchScreen& Screen() const { return _screen; }

private:
    const GameServices& _services;
    ScratchModels _models;
    std::unique_ptr<IScratchInputService> _input;
    ScratchScreen _screen;
    Node* _exit = nullptr;
};

}  // namespace td
