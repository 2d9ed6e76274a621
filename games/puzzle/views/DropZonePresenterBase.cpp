/*
 * Routes a zone model's mode changes to the hide, show and resolve hooks of a presenter, and runs
 * time-based fades on the frame scheduler. Presenters of several game types may follow one model,
 * so each change is first checked against the running game type. The fade helper is separate: its
 * caller keeps the returned subscription and may end the fade early through it.
 */
#include "games/puzzle/views/DropZonePresenterBase.h"

#include "engine/core/Errors.h"

namespace td {

void DropZonePresenterBase::Init(DropZoneModelPtr dropZoneModel, GameModel& gameModel) {
    TD_ASSERT(dropZoneModel != nullptr, "a zone presenter needs its zone's model");
    _model = std::move(dropZoneModel);
    _gameModel = &gameModel;
    _id = _model->Id().Value();
    _mode = _model->Mode.Subscribe([this](DropZoneModel::DropZoneMode mode) {
        auto running = _gameModel->GameType();
        // With no game type set, the change is dropped by every presenter, Hidden included.
        if (!running || *running != GameModeType) return;
        switch (mode) {
            case DropZoneModel::DropZoneMode::Hidden:
                OnHide();
                break;
            case DropZoneModel::DropZoneMode::Shown:
                OnShow();
                break;
            case DropZoneModel::DropZoneMode::Solved:
                OnResolve();
                break;
            default:
                throw ArgumentOutOfRangeException("mode", std::to_string(static_cast<int>(mode)),
                                                  "a drop zone is hidden, shown or solved");
        }
    });
}

Subscription RunFrameFade(FrameScheduler& scheduler, float duration, std::weak_ptr<void> link,
                          std::function<void(float)> apply) {
    const auto start = scheduler.NowMicros();
    const auto length = FrameScheduler::ToMicros(duration);
    // The frame callback needs its own subscription to end itself. It holds it weakly, because a
    // strong copy would let the callback keep its own registration alive.
    auto self = std::make_shared<Subscription>();
    *self = scheduler.OnFrame([&scheduler, start, length, link, apply = std::move(apply),
                               weakSelf = std::weak_ptr<Subscription>(self)](double) {
        const auto elapsed = scheduler.NowMicros() - start;
        // The end check comes before apply, so a late frame changes nothing: with a 0.6 s fade, a
        // frame at 0.3 s applies 0.5 and one at 0.61 s only ends it. An expired link ends it too,
        // so apply never touches something already destroyed.
        if (elapsed > length || link.expired()) {
            if (auto s = weakSelf.lock()) s->Dispose();
            return;
        }
        apply(static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(length)));
    });
    return Subscription([self] { self->Dispose(); });
}

}  // namespace td
