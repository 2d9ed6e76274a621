#include "engine/scene/Input.h"

#include <algorithm>

namespace td {

namespace {

PointerHandler* HandlerAtOrAbove(Node* node) {
    for (Node* n = node; n; n = n->Parent())
        if (auto* h = n->GetComponent<PointerHandler>(); h && h->enabled) return h;
    return nullptr;
}

bool BlocksRays(const DrawItem& item) {
    if (item.kind == DrawItem::Kind::Image) return static_cast<Image*>(item.component)->raycastTarget;
    if (item.kind == DrawItem::Kind::Text) return static_cast<Text*>(item.component)->raycastTarget;
    return false;
}

}  // namespace

PointerHandler* InputRouter::HitTest(Vec2 screen) const {
    auto items = BuildDrawList(_root, _screenSize);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto& item = *it;
        if (item.canvas) {
            if (!BlocksRays(item) || !item.screenRect.Contains(screen)) continue;
            if (!GroupInteractable(*item.node)) continue;
            return HandlerAtOrAbove(item.node);  // the topmost graphic takes the press, handler or not
        }
        if (item.kind != DrawItem::Kind::Sprite) continue;
        auto* camera = FindCamera(_root);
        if (!camera) continue;
        auto* sprite = static_cast<SpriteRenderer*>(item.component);
        if (!sprite->ContainsWorldPoint(camera->ScreenToWorld(screen, _screenSize))) continue;
        if (auto* h = HandlerAtOrAbove(item.node)) return h;
    }
    return nullptr;
}

Touch* InputRouter::Find(int id) {
    for (auto& t : _touches)
        if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void InputRouter::PointerDown(int id, Vec2 screen) {
    if (Find(id)) return;
    _touches.push_back({id, screen, {}, TouchPhase::Began});
    if (_primary) return;
    _primary = id;
    _dragging = false;
    _event = {id, screen, screen, {}};
    _pressed = HitTest(screen);
    _pressedLife = _pressed ? _pressed->GetNode().Lifetime() : std::weak_ptr<void>();
    if (_pressed && _pressed->onPointerDown) _pressed->onPointerDown(_event);
}

void InputRouter::PointerMove(int id, Vec2 screen) {
    Touch* t = Find(id);
    if (!t) return;
    t->delta = t->delta + (screen - t->position);
    t->position = screen;
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    if (_primary != id) return;
    _event.delta = screen - _event.screenPosition;
    _event.screenPosition = screen;
    if (!_pressed || _pressedLife.expired()) return;
    if (!_dragging && _pressed->wantsDrag() && (screen - _event.pressPosition).Length() >= DragThresholdPixels) {
        _dragging = true;
        if (_pressed->onBeginDrag) _pressed->onBeginDrag(_event);
    }
    if (_dragging && !_pressedLife.expired() && _pressed->onDrag) _pressed->onDrag(_event);
}

void InputRouter::PointerUp(int id, Vec2 screen) {
    Touch* t = Find(id);
    if (!t) return;
    t->delta = t->delta + (screen - t->position);
    t->position = screen;
    t->phase = TouchPhase::Ended;
    if (_primary != id) return;
    _primary.reset();
    _event.delta = screen - _event.screenPosition;
    _event.screenPosition = screen;
    auto* pressed = std::exchange(_pressed, nullptr);
    if (!pressed || _pressedLife.expired()) return;
    if (pressed->onPointerUp) pressed->onPointerUp(_event);
    if (_pressedLife.expired()) return;
    if (_dragging) {
        if (pressed->onEndDrag) pressed->onEndDrag(_event);
    } else if (HitTest(screen) == pressed && pressed->onClick) {
        pressed->onClick(_event);
    }
}

void InputRouter::PointerCancel(int id) {
    Touch* t = Find(id);
    if (!t) return;
    t->phase = TouchPhase::Canceled;
    if (_primary != id) return;
    _primary.reset();
    auto* pressed = std::exchange(_pressed, nullptr);
    if (!pressed || _pressedLife.expired()) return;
    if (pressed->onPointerUp) pressed->onPointerUp(_event);
    if (_dragging && !_pressedLife.expired() && pressed->onEndDrag) pressed->onEndDrag(_event);
}

void InputRouter::KeyDown(Key key) {
    if (std::find(_held.begin(), _held.end(), key) == _held.end()) _held.push_back(key);
}

void InputRouter::KeyUp(Key key) {
    std::erase(_held, key);
    _released.push_back(key);
}

bool InputRouter::KeyReleasedThisFrame(Key key) const {
    return std::find(_released.begin(), _released.end(), key) != _released.end();
}

bool InputRouter::KeyHeld(Key key) const { return std::find(_held.begin(), _held.end(), key) != _held.end(); }

std::optional<Touch> InputRouter::PrimaryTouch() const {
    for (auto it = _touches.rbegin(); it != _touches.rend(); ++it)
        if (_primary ? it->id == *_primary && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled
                     : (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled))
            return *it;
    return std::nullopt;
}

void InputRouter::EndFrame() {
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    _released.clear();
}

}  // namespace td
