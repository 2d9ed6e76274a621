#pragma once
// The maze game's room: its four menu buttons, its screen, its autoplay driver.
#include <vector>

#include "core/GameModule.h"
#include "games/maze/BasketModel.h"
#include "games/maze/MazeGame.h"
#include "games/maze/views/MazeScreen.h"

namespace td {

// One maze button: a theme and shape over a range of level numbers (both ends included).
struct MazeChoice {
    MazeTheme theme = MazeTheme::Water;
    MazeShape shape = MazeShape::Rect;
    int fromNum = 1;
    int toNum = 1;
};

// Level numbers 1..MazeLevelsPerKind exist for every theme and shape.
inline constexpr int MazeLevelsPerKind = 10;

// The mazes the maze screen offers, in button order: every theme with every shape.
std::vector<MazeChoice> OfferedMazes();

// The maze's card; each button starts its maze through `start` (MazeGame::StartNewRound).
using StartMazeFn = std::function<void(MazeTheme, MazeShape, std::int32_t fromNum, std::int32_t toNum)>;
GameCard MazeCard(StartMazeFn start);
std::vector<GamePlanRules> MazePlans();

class MazeModule final : public GameModule {
public:
    explicit MazeModule(const GameServices& services);

    void Build(const GameStage& stage) override;
    std::vector<GameCard> Cards() override;
    ReadOnlyObservable<bool> IsActive() const override { return _game.IsActive(); }
    Observable<RoundTitle> RoundsCompleted() const override { return _game.RoundsCompleted(); }
    bool HasOwnMusic() const override { return true; }
    Node* ExitButton(GameType) const override { return _screen.ExitButtonNode(); }
    void Leave() override {
        if (_screen.exitButton) _screen.exitButton->Click();
    }
    std::string OpenChoice() const override { return _game.Theme().Value() == MazeTheme::Forest ? "forest" : "water"; }
    std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) override;
    std::optional<HintGesture> IdleHint(Vec2 screenSize) const override;

    const MazeGame& Game() const { return _game; }
    const MazeScreen& Screen() const { return _screen; }
    int Completed() const { return _completed; }
    int BasketCatches() const { return _basketCatches; }

private:
    const GameServices& _services;
    MazeGame _game;
    BasketModel _basket;
    MazeScreen _screen;
    int _completed = 0;
    int _basketCatches = 0;
    Subscriptions _subscriptions;
};

}  // namespace td
