#include "games/memory/views/MemoryGameResults.h"

#include <cmath>
#include <numbers>

namespace td {

namespace {
constexpr Color StarColors[] = {
    {1.0f, 0.84f, 0.2f, 1}, {1.0f, 0.55f, 0.7f, 1}, {0.5f, 0.8f, 1.0f, 1}, {0.6f, 0.9f, 0.5f, 1},
};
}  // namespace

void MemoryGameResults::Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Node& place) {
    _tweener = &tweener;
    _place = &place;
    _rounds = rounds.Subscribe([this](const MemoryRoundPtr& round) {
        if (!round) return;
        _states = {};
        std::weak_ptr<MemoryRound> weak = round;
        auto done = std::make_shared<bool>(false);
        _states = round->CurrentState().Subscribe([this, weak, done](MemoryRound::State state) {
            if (state == MemoryRound::State::Terminated) *done = true;
            if (*done || state != MemoryRound::State::ShowingResults) return;
            *done = true;  // once per round
            Celebrate(weak);
        });
    });
}

size_t MemoryGameResults::StarsShown() const { return _stars.size(); }

void MemoryGameResults::Celebrate(const std::weak_ptr<MemoryRound>& round) {
    ClearStars();
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < StarCount; ++i) {
        Node& star = _place->CreateChild("Star" + std::to_string(i));
        auto& rt = star.AddComponent<RectTransform>();
        const float angle = 2 * pi * static_cast<float>(i) / StarCount;
        rt.anchoredPosition = {260 * std::cos(angle), 180 * std::sin(angle)};
        rt.sizeDelta = {90, 90};
        auto& image = star.AddComponent<Image>();
        image.color = StarColors[i % std::size(StarColors)];
        image.raycastTarget = false;  // the cheer never blocks a tap
        star.SetLocalRotation(45);
        star.SetLocalScale({0, 0});
        Node* node = &star;
        // Each star pops in a little after the one before.
        _tweener->FromTo(0.0f, 1.0f, 0.3f, [node](float s) { node->SetLocalScale({s, s}); })
            .SetDelay(0.12f * static_cast<float>(i))
            .SetLink(star.Lifetime())
            .OnComplete([this, node] {
                _tweener->Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                                {0.35f, 0.35f}, 0.8f, 6)
                    .SetLink(node->Lifetime());
            });
        _stars.push_back(&star);
    }
    _finish = _tweener->Delay(ResultsSeconds, [this, round] {
                           ClearStars();
                           if (auto r = round.lock()) r->SendEvent(MemoryRound::Event::ResultsFinished);
                       })
                  .SetLink(GetNode().Lifetime());
}

void MemoryGameResults::ClearStars() {
    for (Node* star : _stars) star->DetachFromParent();
    _stars.clear();
}

}  // namespace td
