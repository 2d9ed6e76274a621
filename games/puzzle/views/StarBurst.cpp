/*
 * Builds short-lived bursts of star images and animates them with tweens. The constructor starts
 * one load into a shared slot; Place reads that slot, creates the stars, and leaves a timer to
 * remove them.
 */
#include "games/puzzle/views/StarBurst.h"

#include <cmath>
#include <numbers>

#include "games/puzzle/views/BoardGeometry.h"

namespace td {

StarBurstMaker::StarBurstMaker(FrameScheduler& scheduler, Tweener& tweener, IAssetLoader<Sprite>* sprites)
    : _scheduler(scheduler), _tweener(tweener), _fallback(BoardPictures::RoundedSquare(32, 0.5f)) {
    if (!sprites) return;
    // The callback captures the shared slot rather than this, so it does not depend on the maker's
    // address. A failed load stores null, which keeps the fallback in use.
    _load = sprites->LoadPrefabObservable("", StarKey).Subscribe([star = _star](const std::shared_ptr<Sprite>& s) {
        if (!s) Log::Warning("Board: no '{}' picture; bursts show plain dots", StarKey);
        *star = s;
    });
}

Node& StarBurstMaker::Place(Node& parent, Vec2 anchor, Vec2 offset, const StarBurstStyle& style) const {
    Node& burst = parent.CreateChild("StarBurst");
    AddStretchedRect(burst);
    const auto life = burst.Lifetime();
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < style.count; ++i) {
        Node& star = burst.CreateChild("Star");
        auto& rt = star.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = offset;
        rt.sizeDelta = {style.startSize, style.startSize};
        auto& image = star.AddComponent<Image>();
        // Chosen once per star, so a picture that arrives later does not change bursts already
        // flying.
        image.sprite = *_star ? *_star : _fallback;
        image.color = style.color;
        image.raycastTarget = false;
        // Evenly round the circle, the first pointing up, every other one a little shorter.
        float angle = 2 * pi * static_cast<float>(i) / static_cast<float>(style.count) - pi / 2;
        // With the default six stars the directions are 60 degrees apart and the reach alternates
        // between 120 and 84 pixels.
        float reach = style.distance * (i % 2 == 0 ? 1.0f : 0.7f);
        Vec2 to = offset + Vec2{std::cos(angle), std::sin(angle)} * reach;
        auto* rect = &rt;
        auto* picture = &image;
        // The tweens write through raw pointers to the star's components, so each is linked to the
        // burst's lifetime and must not run past it.
        _tweener.FromTo(offset, to, style.duration, [rect](Vec2 p) { rect->anchoredPosition = p; })
            .SetEase(Ease::OutCubic)
            .SetLink(life);
        _tweener.FromTo(style.startSize, style.endSize, style.duration, [rect](float s) { rect->sizeDelta = {s, s}; })
            .SetLink(life);
        _tweener.FromTo(1.0f, 0.0f, style.duration, [picture](float a) { picture->color.a = a; })
            .SetEase(Ease::InQuad)
            .SetLink(life);
    }
    // A timer, not a tween: it runs before the tweens step, and they are linked to the burst.
    _scheduler.Schedule(style.duration + 0.05, [&burst, life] {
        // The burst may already have gone together with its parent, so the reference is used only
        // while the lifetime holds. By default this runs after 0.75 s.
        if (!life.expired()) DestroyNode(burst);
    }).Detach();
    return burst;
}

}  // namespace td
