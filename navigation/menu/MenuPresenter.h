#pragma once
// The menu's navigation: picks a game kind, goes back to the top, and at the top lets the device's
// back button quit the application.
#include <functional>

#include "engine/scene/Node.h"
#include "engine/ui/BackButtonService.h"
#include "navigation/menu/MenuModel.h"

namespace td {

class MenuPresenter final : public Component, public IBackButtonHandler {
public:
    // Registers with the back-button service at once; the menu stays at the bottom of its stack
    // for the whole run, so it never unregisters.
    void Init(MenuModel& model, IBackButtonService& backButtons, std::function<void()> quitApp);

    // gameType is a td::GameType value.
    void ToGameType(int gameType);
    void Back();
    void OnBackButtonPressed() override;

private:
    MenuModel& Model() const;

    MenuModel* _model = nullptr;
    std::function<void()> _quitApp;
};

}  // namespace td
