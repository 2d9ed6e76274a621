/*
 * Turns the router's touch list into two streams, rubbing positions and lifts, by polling once per
 * frame. Each subscription fills its own list of pointers to ignore when it starts and passes it
 * through Poll, where the subclass's Followed picks at most one pointer. The streams capture the
 * service itself, so it must outlive their subscriptions.
 */
#include "games/scratch/views/ScratchInputService.h"

#include <algorithm>

namespace td {

namespace {
constexpr int MousePointerId = -1;
}  // namespace

// Returned by shared pointer because the poll callbacks are non-mutable lambdas, yet Poll has to
// shorten the list they hold.
std::shared_ptr<ScratchInputPollingService::Ignored> ScratchInputPollingService::DownNow() const {
    auto ignored = std::make_shared<Ignored>();
    for (const auto& touch : _router.Touches()) ignored->push_back(touch.id);
    return ignored;
}

// An ignored pointer lifted in this frame frees its id for a later press.
void ScratchInputPollingService::Forget(Ignored& ignored) const {
    const auto& touches = _router.Touches();
    std::erase_if(ignored, [&](int id) {
        return std::none_of(touches.begin(), touches.end(), [id](const Touch& t) {
            return t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
    });
}

// Followed has to run first: an ignored pointer is still in the touch list in the frame it lifts,
// and forgetting it earlier would make it eligible and turn that lift into a release.
std::optional<Touch> ScratchInputPollingService::Poll(Ignored& ignored) const {
    auto followed = Followed(ignored);
    Forget(ignored);
    return followed;
}

// The area is tested against where the press began, so a stroke may leave the area and still be
// followed. With no area set, a pointer only has to be absent from the ignored list.
bool ScratchInputPollingService::Eligible(const Touch& touch, const Ignored& ignored) const {
    if (std::find(ignored.begin(), ignored.end(), touch.id) != ignored.end()) return false;
    return !_area || _area(touch.pressPosition);
}

Observable<Vec2> ScratchInputPollingService::MovingObservable() {
    return Observable<Vec2>([this](const SinkPtr<Vec2>& sink) {
        sink->SetUpstream(EveryUpdate(_scheduler).Subscribe([this, sink, ignored = DownNow()] {
            auto touch = Poll(*ignored);
            if (touch && IsMoving(*touch)) sink->Next(ToBottomLeft(touch->position));
        }));
    });
}

Observable<Unit> ScratchInputPollingService::ReleasedObservable() {
    return Observable<Unit>([this](const SinkPtr<Unit>& sink) {
        sink->SetUpstream(EveryUpdate(_scheduler).Subscribe([this, sink, ignored = DownNow()] {
            auto touch = Poll(*ignored);
            if (touch && touch->phase == TouchPhase::Ended) sink->Next(Unit{});
        }));
    });
}

std::optional<Touch> ScratchInputMobileService::Followed(const Ignored& ignored) const {
    for (const auto& touch : Router().Touches())
        if (touch.id != MousePointerId) return Eligible(touch, ignored) ? std::optional(touch) : std::nullopt;
    return std::nullopt;
}

std::optional<Touch> ScratchInputEditorMock::Followed(const Ignored& ignored) const {
    for (const auto& touch : Router().Touches())
        if (touch.id == MousePointerId) return Eligible(touch, ignored) ? std::optional(touch) : std::nullopt;
    return std::nullopt;
}

bool ScratchInputEditorMock::IsMoving(const Touch& touch) const {
    return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
}

// The choice is made anew in each frame, so when the leading pointer leaves the list, the next
// eligible one takes over.
std::optional<Touch> ScratchInputAnyService::Followed(const Ignored& ignored) const {
    for (const auto& touch : Router().Touches())
        if (Eligible(touch, ignored)) return touch;
    return std::nullopt;
}

}  // namespace td
