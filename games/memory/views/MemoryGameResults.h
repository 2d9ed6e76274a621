#pragma once
// The cheer when a board is cleared: balloons rise over the board and pop when tapped, and 6 s after
// the round entered ShowingResults it is told the results are over (the game then deals the next board).
#include <functional>
#include <string_view>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/core/ObservableValue.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/memory/MemoryRound.h"

namespace td {

class MemoryGameResults final : public Component {
public:
    static constexpr float ResultsSeconds = 6.0f;
    static constexpr int BalloonCount = 9;
    static constexpr float RiseSeconds = 4.5f;

    using PlayCue = std::function<void(std::string_view)>;

    // Balloons are made under `place` (a UI node); the loader and tweener must outlive the component.
    // Without a loader the balloons are plain discs.
    void Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Node& place,
              const IAssetLoader<Sprite>* sprites = nullptr, PlayCue playCue = {});

    // Balloons of the cheer on screen now (popped ones are gone).
    size_t BalloonsShown() const;
    const std::vector<Node*>& Balloons() const { return _balloons; }

private:
    void Celebrate(const std::weak_ptr<MemoryRound>& round);
    void Pop(Node* balloon);
    void ClearBalloons();

    Tweener* _tweener = nullptr;
    Node* _place = nullptr;
    const IAssetLoader<Sprite>* _sprites = nullptr;
    PlayCue _playCue;
    std::vector<Node*> _balloons;
    std::vector<Node*> _popped;
    Subscriptions _loads;
    Tween _finish;
    Subscription _rounds;
    Subscription _states;
};

}  // namespace td
