#include "games/scratch/views/ScratchInputService.h"

namespace td {

namespace {
constexpr int MousePointerId = -1;
}  // namespace

Observable<Vec2> ScratchInputPollingService::MovingObservable() {
    return Observable<Vec2>([this](const SinkPtr<Vec2>& sink) {
        sink->SetUpstream(EveryUpdate(_scheduler).Subscribe([this, sink] {
            auto touch = Followed();
            if (touch && IsMoving(*touch)) sink->Next(ToBottomLeft(touch->position));
        }));
    });
}

Observable<Unit> ScratchInputPollingService::ReleasedObservable() {
    return Observable<Unit>([this](const SinkPtr<Unit>& sink) {
        sink->SetUpstream(EveryUpdate(_scheduler).Subscribe([this, sink] {
            auto touch = Followed();
            if (touch && touch->phase == TouchPhase::Ended) sink->Next(Unit{});
        }));
    });
}

std::optional<Touch> ScratchInputMobileService::Followed() const {
    for (const auto& touch : Router().Touches())
        if (touch.id != MousePointerId) return touch;
    return std::nullopt;
}

std::optional<Touch> ScratchInputEditorMock::Followed() const {
    for (const auto& touch : Router().Touches())
        if (touch.id == MousePointerId) return touch;
    return std::nullopt;
}

bool ScratchInputEditorMock::IsMoving(const Touch& touch) const {
    return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
}

std::optional<Touch> ScratchInputAnyService::Followed() const {
    const auto& touches = Router().Touches();
    if (touches.empty()) return std::nullopt;
    return touches.front();
}

}  // namespace td
