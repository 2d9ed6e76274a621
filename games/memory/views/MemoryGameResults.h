#pragma once
// The cheer when a board is cleared: stars pop up over the board, and 6 s after the round entered
// ShowingResults it is told the results are over (the game then deals the next board).
#include <vector>

#include "engine/core/ObservableValue.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/memory/MemoryRound.h"

namespace td {

class MemoryGameResults final : public Component {
public:
    static constexpr float ResultsSeconds = 6.0f;
    static constexpr int StarCount = 7;

    // Stars are made under `place` (a UI node); tweener must outlive the component.
    void Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Node& place);

    // Stars of the cheer on screen now.
    size_t StarsShown() const;

private:
    void Celebrate(const std::weak_ptr<MemoryRound>& round);
    void ClearStars();

    Tweener* _tweener = nullptr;
    Node* _place = nullptr;
    std::vector<Node*> _stars;
    Tween _finish;
    Subscription _rounds;
    Subscription _states;
};

}  // namespace td
