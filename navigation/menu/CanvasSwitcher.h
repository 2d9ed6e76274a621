#pragma once
// Shows the menu view that matches the model, and steps the menu's world aside while a
// full-screen mini-game is running (it draws its own camera and canvas).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ObservableValue.h"
#include "engine/scene/Node.h"
#include "engine/ui/ViewManager.h"
#include "navigation/menu/MenuModel.h"

namespace td {

class CanvasSwitcher final : public Component {
public:
    static constexpr const char* Category = "MainMenu";
    static constexpr const char* TopViewName = "MainMenu.Top";
    // "MainMenu.Top" for none, else "MainMenu.<GameType name>".
    static std::string ViewName(std::optional<GameType> type);

    // The nodes may be null where the app has none (yet).
    void Init(MenuModel& model, ViewManager& views, std::vector<ReadOnlyObservable<bool>> fullScreenGamesActive,
              Node* mainCamera, Node* menuParticles, Node* masterCanvas);

private:
    Subscriptions _subscriptions;
};

}  // namespace td
