#pragma once
// Views and popups shown and hidden by name or category, with a short fade and pop. A view is a
// UI node with a CanvasGroup; showing it brings it to the front of its siblings.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"

namespace td {

class ViewManager {
public:
    static constexpr float FadeSeconds = 0.25f;

    explicit ViewManager(Tweener& tweener) : _tweener(tweener) {}

    // The node gets a CanvasGroup if it has none; it starts hidden.
    void Register(const std::string& name, const std::string& category, Node& view);
    void Show(const std::string& name, bool animated = true);
    void Hide(const std::string& name, bool animated = true);
    void HideCategory(const std::string& category, bool animated = true);
    void MoveToFront(const std::string& name);
    bool IsShown(const std::string& name) const;
    bool AnyShownIn(const std::string& category) const;
    Node* Find(const std::string& name) const;

private:
    struct View {
        std::string category;
        Node* node;
        bool shown = false;
        Tween fade;
    };
    Tweener& _tweener;
    std::map<std::string, View> _views;
};

}  // namespace td
