/*
 * Looks views up by name, switches their nodes on and off, and fades them through the CanvasGroup
 * that registration guarantees. The shown flag follows the latest request, while the node's active
 * state can lag behind it: a view fading out is no longer shown but stays active until its tween
 * ends. Showing and hiding share one tween slot per view, so a new request first stops the old
 * fade. A view has to be registered before it can be shown or hidden; an unknown name logs a
 * warning and changes nothing.
 */
#include "engine/ui/ViewManager.h"

#include "engine/core/Log.h"

namespace td {

void ViewManager::Register(const std::string& name, const std::string& category, Node& view) {
    TD_ASSERT(!_views.contains(name), "each view is registered once, under its own name");
    if (!view.GetComponent<CanvasGroup>()) view.AddComponent<CanvasGroup>();
    view.SetActive(false);
    _views[name] = View{category, &view, false, {}};
}

Node* ViewManager::Find(const std::string& name) const {
    auto it = _views.find(name);
    return it == _views.end() ? nullptr : it->second.node;
}

bool ViewManager::IsShown(const std::string& name) const {
    auto it = _views.find(name);
    return it != _views.end() && it->second.shown;
}

void ViewManager::Show(const std::string& name, bool animated) {
    auto it = _views.find(name);
    if (it == _views.end()) {
        Log::Warning("Views: no view '{}'", name);
        return;
    }
    auto& view = it->second;
    // A hide still fading would keep pulling alpha down and switch the node off at its end, so it
    // has to stop before the view comes back.
    if (view.fade.IsActive()) view.fade.Kill();
    auto* group = view.node->GetComponent<CanvasGroup>();
    view.shown = true;
    view.node->SetActive(true);
    view.node->SetAsLastSibling();
    group->interactable = true;
    if (!animated) {
        group->alpha = 1;
        return;
    }
    group->alpha = 0;
    view.node->SetLocalScale({0.96f, 0.96f});
    Node* node = view.node;
    view.fade = _tweener.To([group] { return group->alpha; }, [group, node](float a) {
        group->alpha = a;
        // The scale follows alpha from 0.96 to 1: at alpha 0.5 it is 0.98.
        float s = 0.96f + 0.04f * a;
        node->SetLocalScale({s, s});
    }, 1.0f, FadeSeconds);
    // The tween's lambdas hold bare pointers to the node and its group, so the tween is tied to
    // the node's lifetime.
    view.fade.SetLink(node->Lifetime());
}

void ViewManager::Hide(const std::string& name, bool animated) {
    auto it = _views.find(name);
    if (it == _views.end()) {
        Log::Warning("Views: no view '{}'", name);
        return;
    }
    auto& view = it->second;
    // A view that is fading out is not shown but still active, so it passes this test, and an
    // unanimated hide can cut its fade short.
    if (!view.shown && !view.node->ActiveSelf()) return;
    if (view.fade.IsActive()) view.fade.Kill();
    view.shown = false;
    auto* group = view.node->GetComponent<CanvasGroup>();
    group->interactable = false;  // no taps on a view on its way out
    if (!animated) {
        view.node->SetActive(false);
        return;
    }
    Node* node = view.node;
    view.fade = _tweener.To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, FadeSeconds);
    view.fade.SetLink(node->Lifetime());
    // The node stays active during the fade, since switching it off at once would leave nothing to
    // see fading.
    view.fade.OnComplete([node] { node->SetActive(false); });
}

void ViewManager::HideCategory(const std::string& category, bool animated) {
    for (auto& [name, view] : _views)
        if (view.category == category) Hide(name, animated);
}

void ViewManager::MoveToFront(const std::string& name) {
    if (auto* node = Find(name)) node->SetAsLastSibling();
}

bool ViewManager::AnyShownIn(const std::string& category) const {
    for (auto& [name, view] : _views)
        if (view.shown && view.category == category) return true;
    return false;
}

}  // namespace td
