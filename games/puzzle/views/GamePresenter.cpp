/*
 * Switches the game canvas on before starting the chosen set and game type, and off again on the
 * Stopping event. Init must run first, since it supplies the model and canvas.
 */
#include "games/puzzle/views/GamePresenter.h"

namespace td {

void GamePresenter::Init(GameModel& gameModel, Node& gameCanvas) {
    _gameModel = &gameModel;
    _gameCanvas = &gameCanvas;
    _events = gameModel.GameEventsObservable().Subscribe([this](const GameEventArgs& e) {
        if (e.EventType == GameEventType::Stopping) _gameCanvas->SetActive(false);
    });
}

void GamePresenter::StartGameWithElementSet(const StartGameData& data) {
    _gameCanvas->SetActive(true);
    _gameModel->StartGame(data.SetName, data.GameType);
}

}  // namespace td
