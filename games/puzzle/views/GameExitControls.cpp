/*
 * Builds and runs the controls for leaving a game. Taps on the home button are counted within
 * fixed time windows, and the exit callback runs when a window closes with enough taps in it, not
 * at the last tap itself. The back key's button calls the same callback directly, past the
 * counter. Each tap also updates the dots and restarts the hint's fade.
 */
#include "games/puzzle/views/GameExitControls.h"

#include <utility>

#include "engine/core/Errors.h"
#include "engine/ui/HomeButton.h"
#include "games/puzzle/views/BoardGeometry.h"

namespace td {

void GameExitControls::Init(FrameScheduler& scheduler, Tweener& tweener, Button& stopButton, Button& backKeyButton,
                            Text& hint, std::function<void()> onExit) {
    _tweener = &tweener;
    _stop = &stopButton;
    _backKey = &backKeyButton;
    _hint = &hint;
    _onExit = std::move(onExit);
    _scheduler = &scheduler;
    // Start of the grid on which all tap windows lie; a tap does not move it.
    _windowsFrom = scheduler.NowMicros();
    _subscriptions += _stop->onClick.Subscribe([this] { OnTap(); });
    _subscriptions += _backKey->onClick.Subscribe([this] {
        if (_onExit) _onExit();
    });
}

void GameExitControls::CloseWindow() {
    // The count is cleared before the callback runs, so the next tap opens a new window whatever
    // the callback does.
    const size_t taps = std::exchange(_tapsInWindow, 0);
    if (_dots) _dots->Show(0);
    // Extra taps count as well: four or five in one window still leave, once.
    if (taps >= TapsToLeave && _onExit) _onExit();
}

void GameExitControls::SetTapDots(HomeTapDots* dots) {
    _dots = dots;
    if (_dots) _dots->Show(_tapsInWindow);
}

void GameExitControls::OnTap() {
    // Only a window with a tap in it has an end to wait for: a still screen is not woken every window.
    if (_tapsInWindow == 0) {
        const auto now = _scheduler->NowMicros();
        const auto window = FrameScheduler::ToMicros(TapWindowSeconds);
        // Rounds up to the next window edge after now. With 1.5 s windows from 0, a tap at 3.2 s
        // gives 3.2 / 1.5 = 2 whole windows, so the end is 4.5 s and the wait 1.3 s. A tap exactly
        // at 3.0 s gets the full 1.5 s. Taps at 1.4, 1.6 and 1.7 s fall into two windows, 1 and 2,
        // and do not leave.
        const auto end = _windowsFrom + ((now - _windowsFrom) / window + 1) * window;
        _windowEnd = _scheduler->Schedule(static_cast<double>(end - now) / 1e6, [this] { CloseWindow(); });
    }
    ++_tapsInWindow;
    if (_dots) _dots->Show(_tapsInWindow);
    // The running fade is stopped before alpha goes back to 1, otherwise it would keep pulling the
    // hint down beside the new one.
    _hintFade.Kill();
    _hint->color.a = 1;
    Text* hint = _hint;
    _hintFade =
        _tweener->To([hint] { return hint->color.a; }, [hint](float a) { hint->color.a = a; }, 0.0f, HintFadeSeconds)
            .SetLink(hint->GetNode().Lifetime());
}

void GameExitControls::SetHintText(const Localization* localization) {
    // The earlier binding goes first, so it cannot write over the English text set below.
    _hintText.reset();
    if (localization && localization->HasTranslation(HintTerm)) {
        Text* hint = _hint;
        _hintText.emplace(*localization, HintTerm, [hint](const std::string& text) { hint->text = text; });
    } else {
        _hint->text = HintEnglish;
    }
}

GameExitControls& BuildGameExitControls(Node& parent, const GameExitControlsDeps& deps, std::function<void()> onExit) {
    Node& root = parent.CreateChild("ExitControls");
    AddStretchedRect(root);

    // Top-left, just inside the edge band, clear of the board's zones.
    HomeButtonPlace place;
    place.anchor = {0.04f, 0.045f};
    place.offset = {};
    place.size = GameExitControls::ButtonSize;
    // One dot per tap needed, so a full row means the window will end in leaving.
    place.tapDots = GameExitControls::TapsToLeave;
    HomeButtonView home = BuildHomeButton(root, "StopButton", place);
    auto& stop = *home.button;

    Node& hintNode = root.CreateChild("ExitHint");
    auto& hintRect = hintNode.AddComponent<RectTransform>();
    hintRect.anchorMin = hintRect.anchorMax = {0.5f, 0.045f};
    hintRect.pivot = {0.5f, 0};
    hintRect.sizeDelta = {480, GameExitControls::ButtonSize};
    auto& hint = hintNode.AddComponent<Text>();
    hint.fontSize = 40;
    hint.color = Color{0.27f, 0.22f, 0.35f, 0};  // unseen until the first tap
    hint.outline = 3;
    // Lets touches through to what lies beneath, as the hint is there even while invisible.
    hint.raycastTarget = false;

    // No picture and no rectangle: only the back key reaches it.
    Node& backNode = root.CreateChild("BackKeyExit");
    // A zero size leaves no area to touch, while the button's onClick can still be raised from
    // code.
    backNode.AddComponent<RectTransform>().sizeDelta = {};
    auto& back = backNode.AddComponent<Button>();

    auto& controls = root.AddComponent<GameExitControls>();
    controls.Init(deps.scheduler, deps.tweener, stop, back, hint, std::move(onExit));
    controls.SetTapDots(home.dots);
    controls.SetHintText(deps.localization);
    return controls;
}

}  // namespace td
