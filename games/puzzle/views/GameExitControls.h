#pragma once
// The way out of a game, made for small hands: a round home button in a top corner that leaves
// only after three taps within one 1.5 s window (each tap fills a dot under it and flashes a hint
// for grown-ups saying so; the dots empty when the window passes), plus an
// unseen button for the device's back key, which leaves at once (it is a grown-up's key).
// Shared by the drag-and-drop and the scratch screens.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Scheduler.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/HomeButton.h"

namespace td {

struct GameExitControlsDeps {
    FrameScheduler& scheduler;
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: the English hint
};

class GameExitControls final : public Component {
public:
    static constexpr double TapWindowSeconds = 1.5;
    static constexpr size_t TapsToLeave = 3;
    static constexpr float HintFadeSeconds = 1.5f;
    static constexpr float ButtonSize = 128;
    static constexpr const char* HintTerm = "game_exit_hint";
    static constexpr const char* HintEnglish = "Tap three times to leave";

    // Counts the stop button's taps in consecutive windows from now on.
    void Init(FrameScheduler& scheduler, Tweener& tweener, Button& stopButton, Button& backKeyButton, Text& hint,
              std::function<void()> onExit);

    Button& StopButton() const { return *_stop; }
    Node& StopButtonNode() const { return _stop->GetNode(); }
    // What the back key clicks: leaves at once.
    Button& BackKeyButton() const { return *_backKey; }
    Text& Hint() const { return *_hint; }
    // The dots under the home button, one per tap of the current window (null: none shown).
    HomeTapDots* TapDots() const { return _dots; }
    void SetTapDots(HomeTapDots* dots);

    void SetHintText(const Localization* localization);

private:
    void OnTap();
    void CloseWindow();

    Tweener* _tweener = nullptr;
    Button* _stop = nullptr;
    Button* _backKey = nullptr;
    Text* _hint = nullptr;
    HomeTapDots* _dots = nullptr;
    size_t _tapsInWindow = 0;
    std::function<void()> _onExit;
    FrameScheduler* _scheduler = nullptr;
    FrameScheduler::Micros _windowsFrom = 0;  // windows follow each other from Init on
    Subscription _windowEnd;
    Tween _hintFade;
    std::optional<LocalizedText> _hintText;
    Subscriptions _subscriptions;
};

// Builds the controls as the last child of parent (a stretched UI node), so they lie on top.
GameExitControls& BuildGameExitControls(Node& parent, const GameExitControlsDeps& deps, std::function<void()> onExit);

}  // namespace td
