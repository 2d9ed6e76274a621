/*
 * Turns two observable inputs into visibility: the model's game type picks the menu view to show,
 * and the merged running flags of the full-screen games switch the menu's own nodes off and on.
 * Both subscriptions live in one member, which Init clears first so that it can be called again.
 */
#include "navigation/menu/CanvasSwitcher.h"

#include <fmt/format.h>

namespace td {

std::string CanvasSwitcher::ViewName(std::optional<GameType> type) {
    return type ? fmt::format("MainMenu.{}", ToString(*type)) : std::string(TopViewName);
}

void CanvasSwitcher::Init(MenuModel& model, ViewManager& views,
                          std::vector<ReadOnlyObservable<bool>> fullScreenGamesActive, Node* mainCamera,
                          Node* menuParticles, Node* masterCanvas) {
    _subscriptions.Clear();
    ViewManager* viewManager = &views;
    _subscriptions += model.GameType.Subscribe([viewManager](const std::optional<GameType>& type) {
        // Hiding comes first, because the view to show belongs to the same category.
        viewManager->HideCategory(Category);
        viewManager->Show(ViewName(type));
    });

    std::vector<Observable<bool>> streams;
    streams.reserve(fullScreenGamesActive.size());
    for (auto& active : fullScreenGamesActive) streams.push_back(active.AsObservable());
    // Nodes are watched through their lifetimes: a mini-game may outlive a torn-down menu scene.
    struct Target {
        Node* node;
        std::weak_ptr<void> life;
    };
    std::vector<Target> targets;
    // Null nodes are dropped here, so the callback has only lifetimes to check.
    for (Node* node : {mainCamera, menuParticles, masterCanvas})
        if (node) targets.push_back({node, node->Lifetime()});
    _subscriptions += Merge(std::move(streams)).Subscribe([targets](bool gameActive) {
        for (auto& target : targets)
            if (!target.life.expired()) target.node->SetActive(!gameActive);
    });
}

}  // namespace td
