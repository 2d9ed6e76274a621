#pragma once
// The drag-and-drop game screen's session presenter: a menu button's start data shows the game
// canvas and starts the game; the game's Stopping hides the canvas again.
#include "core/GameModel.h"
#include "core/StartGameData.h"
#include "engine/scene/Node.h"

namespace td {

class GamePresenter final : public Component {
public:
    void Init(GameModel& gameModel, Node& gameCanvas);
    void StartGameWithElementSet(const StartGameData& data);

private:
    GameModel* _gameModel = nullptr;
    Node* _gameCanvas = nullptr;
    Subscription _events;
};

}  // namespace td
