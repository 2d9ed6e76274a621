#pragma once
// The calm screen the daily limit ends on: a night sky, a sleepy bear, a moon and drifting z's,
// over everything but the grown-ups' popups. Its only way on is for grown-ups: two small buttons
// behind the gate, ten more minutes or no limit for today.
//
// Node names, for tests and the autoplayer:
//   <parent>/RestScreen/Bear, .../Moon, .../MoreTime, .../NoLimitToday
#include <functional>

#include "engagement/playtime/PlayTime.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"

namespace td {

struct RestScreenDeps {
    PlayTimeModel& playTime;
    std::function<Observable<bool>()> askGate;
    Tweener& tweener;
    const Localization* localization = nullptr;
    // Each time the screen comes up: say goodbye, let the music fade.
    std::function<void()> onRest;
};

struct RestScreen {
    static constexpr const char* Name = "RestScreen";
    Node* root = nullptr;
    Button* moreTime = nullptr;
    Button* noLimitToday = nullptr;
};

// Builds the screen as the last child of parent (a stretched node under a Canvas), shown while
// the model rests.
RestScreen BuildRestScreen(Node& parent, const RestScreenDeps& deps);

}  // namespace td
