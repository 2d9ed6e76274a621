/*
 * Keeps one flag for whether the popup sits with the back-button service, so activation, closing
 * and destruction each register or unregister it at most once.
 */
#include "navigation/gate/views/PopupKit.h"

namespace td {

ClosablePopup::~ClosablePopup() {
    if (_registered) _backButtons->UnRegister(*this);
}

void ClosablePopup::Bind(ViewManager& views, std::string viewName, IBackButtonService& backButtons, Button& close) {
    _views = &views;
    _viewName = std::move(viewName);
    _backButtons = &backButtons;
    _close = close.onClick.Subscribe([this] { Close(); });
    // A node that is already active would otherwise stay unregistered until its next change.
    OnActiveChanged(GetNode().ActiveInHierarchy());
}

void ClosablePopup::Close() {
    OnActiveChanged(false);
    if (_views) _views->Hide(_viewName);
}

void ClosablePopup::OnActiveChanged(bool activeInHierarchy) {
    if (!_backButtons || activeInHierarchy == _registered) return;
    _registered = activeInHierarchy;
    if (activeInHierarchy) _backButtons->Register(*this);
    else _backButtons->UnRegister(*this);
}

}  // namespace td
