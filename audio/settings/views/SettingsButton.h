#pragma once
// The menu's gear button: each press asks the parental gate (with its close button), and only a
// right answer opens the settings popup.
//
// Node name: <parent>/SettingsButton (a Button).
#include "core/IAnalyticsService.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/PopupKit.h"
#include "engine/ui/ViewManager.h"
#include "navigation/gate/ParentalGatesModel.h"

namespace td {

class SettingsButton final : public Component {
public:
    static constexpr const char* PopupName = "SettingsPopup";
    static constexpr float Size = PopupArt::CornerButtonSize;

    // All must outlive the button.
    void Bind(Button& button, ParentalGatesModel& gate, IAnalyticsService& analytics, ViewManager& views);
    // What a click does.
    void Open();

private:
    ParentalGatesModel* _gate = nullptr;
    IAnalyticsService* _analytics = nullptr;
    ViewManager* _views = nullptr;
    Subscription _click;
    // Only the latest ask can still be answered: each Show ends the one before.
    Subscription _answer;
};

struct SettingsButtonDeps {
    ParentalGatesModel& gate;
    IAnalyticsService& analytics;
    ViewManager& views;
    Tweener& tweener;
};

// A round gear button in the parent's top-right corner (move its RectTransform to place it elsewhere).
SettingsButton& BuildSettingsButton(Node& parent, const SettingsButtonDeps& deps);

}  // namespace td
