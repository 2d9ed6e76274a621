#pragma once
// The conductor of the drag-and-drop screen: lays the round's elements on the four zones one
// after another, brings in the element to drag for each main element, passes drops to the
// round model, marks solved zones, and clears the board when a round ends or the game stops.
#include <string>
#include <vector>

#include "core/GameModel.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "games/puzzle/PuzzleGameRoundModel.h"
#include "games/puzzle/views/DropZoneShadowPresenter.h"

namespace td {

class RoundPresenter final : public Component {
public:
    static constexpr double LayoutStepSeconds = 0.4;
    static constexpr double SpawnDelaySeconds = 1.6;

    // dropZones: the four zones in lay-out order, reached through their Shadows presenter.
    void Init(PuzzleGameRoundModel& roundModel, DraggableElementModel& draggableElementModel, GameModel& gameModel,
              SignalBus& signalBus, FrameScheduler& scheduler, std::vector<DropZoneShadowPresenter*> dropZones);

    // The picture the element to drag shows for a main element: the other half in Halves, else
    // by the running game (Shadows and Houses the element, Feed its food). Throws
    // ArgumentOutOfRangeException for no running game or a game of another kind.
    std::string PictureKeyFor(const GameElementModelPtr& main, const HalfSidesPtr& sides) const;

    const std::vector<DropZoneShadowPresenter*>& DropZones() const { return _dropZones; }

private:
    void OnRoundStarting(const RoundStartingSignal& signal);
    void LayOutNext(const RoundStartingSignal& signal);
    void OnMainElementSelected(const RoundEventArgs& e);
    void Spawn(const RoundEventArgs& e);
    void CleanScene();

    PuzzleGameRoundModel* _roundModel = nullptr;
    DraggableElementModel* _draggable = nullptr;
    GameModel* _gameModel = nullptr;
    FrameScheduler* _scheduler = nullptr;
    std::vector<DropZoneShadowPresenter*> _dropZones;
    size_t _layoutCounter = 0;
    Subscription _layout;
    Subscription _spawnTimer;
    Subscriptions _subscriptions;
};

}  // namespace td
