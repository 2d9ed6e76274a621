/*
 * Navigation only writes the chosen kind into the shared MenuModel; an empty value stands for the
 * top-level screen. Init must run first, since every move goes through Model(), which asserts on
 * the pointer stored there.
 */
#include "navigation/menu/MenuPresenter.h"

#include "engine/core/Log.h"

namespace td {

void MenuPresenter::Init(MenuModel& model, IBackButtonService& backButtons, std::function<void()> quitApp) {
    _model = &model;
    _quitApp = std::move(quitApp);
    backButtons.Register(*this);
}

MenuModel& MenuPresenter::Model() const {
    TD_ASSERT(_model != nullptr, "call MenuPresenter::Init before navigating");
    return *_model;
}

void MenuPresenter::ToGameType(int gameType) {
    // The check takes Shadows and NumbersLearning as the lowest and highest values, so a kind
    // added outside them must widen it.
    TD_ASSERT(gameType >= static_cast<int>(GameType::Shadows) &&
                  gameType <= static_cast<int>(GameType::NumbersLearning),
              "pass a td::GameType value");
    Model().GameType.Set(static_cast<GameType>(gameType));
}

void MenuPresenter::Back() { Model().GameType.Set(std::nullopt); }

void MenuPresenter::OnBackButtonPressed() {
    // With a kind open a press only clears it; quitting takes a press at the top level.
    if (Model().GameType.Value()) {
        Back();
        return;
    }
    Log::Info("Application quit is calling...");
    if (_quitApp) _quitApp();
}

}  // namespace td
