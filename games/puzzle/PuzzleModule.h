#pragma once
// The four drag-and-drop games' room: one board screen, a card per kind, one autoplay driver.
#include <functional>
#include <string>
#include <vector>

#include "core/SessionGameModule.h"
#include "games/puzzle/CheckerFactory.h"
#include "games/puzzle/views/PuzzleScreen.h"

namespace td {

// The sets a kind's screen offers, in button order. Feed leaves out digits and shapes (they eat
// nothing); only the dinosaurs have houses.
std::vector<std::string> PuzzleSets(GameType type);
// The kinds, in menu order.
std::vector<GameType> PuzzleKinds();
// The kind's card; each set button starts the board through `start`.
GameCard PuzzleCard(GameType type, std::function<void(const StartGameData&)> start);
std::vector<GamePlanRules> PuzzlePlans();

// The session's models the board plays on (they live in the application scope).
struct PuzzleModels {
    GameModel& gameModel;
    PuzzleGameRoundModel& roundModel;
    DraggableElementModel& draggableElementModel;
    DropZoneModelFactory& dropZoneModelFactory;
    ColoredElementLogic& coloredElementLogic;
    IBackButtonService& backButtonService;
    SpriteLookup pieceSprites;
    // Binds the board's sounds once it is built.
    std::function<void(const PuzzleScreen&)> bindSounds = {};
    // What is said for a picked-up element, in the current language.
    std::function<std::string(const std::string& elementId)> speechTextOf = {};
};

class PuzzleModule final : public SessionGameModule {
public:
    PuzzleModule(const GameServices& services, PuzzleModels models);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override;
    Node* ExitButton(GameType) const override { return _screen.ExitButtonNode(); }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;
    std::optional<HintGesture> IdleHint(Vec2 screenSize) const override;

    const PuzzleScreen& Screen() const { return _screen; }
    const PuzzleModels& Models() const { return _models; }

private:
    const GameServices& _services;
    PuzzleModels _models;
    PuzzleScreen _screen;
    CheckerFactory _checkers;
};

}  // namespace td
