#pragma once
// The gate's piece of the popup kit: closing by the close button or the back key, which needs the
// back-button service from navigation. The rest of the kit lives in engine/ui/PopupKit.h.
#include <string>

#include "engine/ui/PopupKit.h"
#include "engine/ui/ViewManager.h"
#include "navigation/BackButtonService.h"

namespace td {

// A popup closed by its close button or the back key: registered as the top back-button handler
// while its node is active, and hidden through the view manager.
class ClosablePopup final : public Component, public IBackButtonHandler {
public:
    ~ClosablePopup() override;
    void Bind(ViewManager& views, std::string viewName, IBackButtonService& backButtons, Button& close);
    void Close();
    void OnBackButtonPressed() override { Close(); }
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    ViewManager* _views = nullptr;
    IBackButtonService* _backButtons = nullptr;
    std::string _viewName;
    bool _registered = false;
    Subscription _close;
};

}  // namespace td
