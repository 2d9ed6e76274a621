#pragma once
// A little burst of stars on the canvas: they fly out from a point, grow and fade, and the burst
// removes itself once it has played. Used on a solved zone and where a balloon pops.
#include <memory>

#include "content/AssetLoader.h"
#include "engine/core/Color.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"

namespace td {

struct StarBurstStyle {
    int count = 6;
    float startSize = 28;
    float endSize = 64;
    float distance = 120;  // canvas pixels each star travels
    float duration = 0.7f;
    Color color{1.0f, 0.86f, 0.3f, 1};
};

// The star picture, loaded once and shared by every burst; bursts made before it arrives show
// plain soft squares rather than nothing.
class StarBurstMaker {
public:
    static constexpr const char* StarKey = "star";

    StarBurstMaker(FrameScheduler& scheduler, Tweener& tweener, IAssetLoader<Sprite>* sprites);
    StarBurstMaker(const StarBurstMaker&) = delete;
    StarBurstMaker& operator=(const StarBurstMaker&) = delete;

    // Places a burst under parent, centred at `anchor` (0..1 of the parent's rectangle) moved by
    // `offset` canvas pixels. Returns the burst's node; it is destroyed after the style's duration.
    Node& Place(Node& parent, Vec2 anchor, Vec2 offset, const StarBurstStyle& style = {}) const;

    const std::shared_ptr<Sprite>& Star() const { return *_star; }

private:
    FrameScheduler& _scheduler;
    Tweener& _tweener;
    std::shared_ptr<std::shared_ptr<Sprite>> _star = std::make_shared<std::shared_ptr<Sprite>>();
    std::shared_ptr<Sprite> _fallback;
    Subscription _load;
};

}  // namespace td
