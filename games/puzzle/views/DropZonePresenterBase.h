#pragma once
// The common part of the four zone views. Each zone node carries one presenter per game type, all
// on the zone's one model; only the presenter of the running game type follows the model's mode.
#include <string>

#include "core/GameModel.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"
#include "games/puzzle/DragAndDropModels.h"
#include "games/puzzle/views/Flippers.h"

namespace td {

class DropZonePresenterBase : public Component {
public:
    using DropZoneSideType = td::DropZoneSideType;
    static constexpr float FadeDuration = 0.6f;

    // Set by the scene before Init.
    DropZoneSideType Side = DropZoneSideType::Left;
    td::GameType GameModeType = td::GameType::Shadows;

    const DropZoneModelPtr& Model() const { return _model; }
    const std::string& Id() const { return _id; }

protected:
    // Stores the model and its id, then follows the mode for as long as the component lives.
    void Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel);

    virtual void OnHide() = 0;
    virtual void OnShow() = 0;
    virtual void OnResolve() = 0;

    GameModel* _gameModel = nullptr;

private:
    DropZoneModelPtr _model;
    std::string _id;
    Subscription _mode;
};

// Fades done frame by frame: f = elapsed / FadeDuration on every frame while the elapsed time is
// at most FadeDuration; the last frame inside it sets the final colours (there is no extra step
// to exactly 1). Ends itself, or when disposed.
Subscription RunFrameFade(FrameScheduler& scheduler, float duration, std::weak_ptr<void> link,
                          std::function<void(float)> apply);

}  // namespace td
