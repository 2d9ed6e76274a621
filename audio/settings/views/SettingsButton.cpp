/*
 * Builds the gear button and handles its press. A click runs Open, which shows the gate and waits
 * for its answer; both answers are tracked, but only a pass shows the popup. The builder binds the
 * component before returning it, so a button made there is ready to press.
 */
#include "audio/settings/views/SettingsButton.h"

#include "audio/settings/views/SettingsArt.h"
#include "engine/core/Errors.h"
#include "engine/ui/PopupKit.h"
#include "navigation/gate/views/GateLockClock.h"

namespace td {

void SettingsButton::Bind(Button& button, ParentalGatesModel& gate, IAnalyticsService& analytics, ViewManager& views) {
    _gate = &gate;
    _analytics = &analytics;
    _views = &views;
    // The click handler captures this component, and the subscription is a member so that it
    // belongs to the same object.
    _click = button.onClick.Subscribe([this] { Open(); });
}

void SettingsButton::Open() {
    TD_ASSERT(_gate != nullptr, "call SettingsButton::Bind before it is pressed");
    // Assigning here replaces the subscription of an earlier press, so that press can't open the
    // popup as well.
    _answer = _gate->Show(true).Subscribe([this](bool passed) {
        if (passed) {
            _analytics->TrackEvent(GameAnalyticsEventNames::SettingsOpenOk);
            _views->Show(PopupName, true);
        } else {
            _analytics->TrackEvent(GameAnalyticsEventNames::SettingsOpenFail);
        }
    });
}

SettingsButton& BuildSettingsButton(Node& parent, const SettingsButtonDeps& deps) {
    Node& node = parent.CreateChild("SettingsButton");
    auto& rt = UiRect(node);
    // With y down, {1, 0} is the top-right corner; the offset then moves the button 36 left and 32
    // down from it.
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.pivot = {1, 0};
    rt.anchoredPosition = {-36, 32};
    rt.sizeDelta = {SettingsButton::Size, SettingsButton::Size};
    auto& button = node.AddComponent<Button>();
    const int size = static_cast<int>(SettingsButton::Size);
    Node& face = CreateStretchedChild(node, "Face");
    // Made before the disc so that the disc lies over it.
    Node& shade = CreateStretchedChild(face, "Shade");
    UiRect(shade).anchoredPosition = {0, 5};  // peeks out below: it reads as a key to press
    AddImage(shade, PopupArt::Disc(size), PopupArt::Shade, false);
    Node& top = CreateStretchedChild(face, "Disc");
    AddImage(top, PopupArt::Disc(size), PopupArt::Paper, true);
    Node& gear = CreateStretchedChild(top, "Gear");
    // Relative to the stretched size: the gear is 24 smaller than the disc in width and height.
    UiRect(gear).sizeDelta = {-24, -24};
    AddImage(gear, SettingsArt::Gear(), PopupArt::CornerIcon, false);
    // The punch gets the face, which holds shade, disc and gear, so they move as one while the
    // button's own node keeps its place.
    node.AddComponent<PressPunch>().Bind(button, deps.tweener, face);
    auto& settings = node.AddComponent<SettingsButton>();
    settings.Bind(button, deps.gate, deps.analytics, deps.views);
    AddGateLockClock(node, deps.gate, &face);
    return settings;
}

}  // namespace td
