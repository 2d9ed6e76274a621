/*
 * Routes each pointer to the handler it was pressed on and keeps the touch and key state that a
 * frame can poll. PointerDown picks the handler by walking the draw list from the top, and later
 * moves and the release go to that same handler even after the pointer leaves it. _touches serves
 * polling and keeps ended entries until EndFrame, while _pointers serves the events and loses its
 * entry on release. Handlers may destroy nodes or call back into the router, so state is copied or
 * looked up again around the callbacks and the pressed node's lifetime is checked. EndFrame has to
 * run after the frame's polling, or releases go unseen.
 */
#include "engine/scene/Input.h"

#include <algorithm>

namespace td {

namespace {

PointerHandler* HandlerAtOrAbove(Node* node) {
    // A disabled handler is passed over, so a press can reach an enabled one further up.
    for (Node* n = node; n; n = n->Parent())
        if (auto* h = n->GetComponent<PointerHandler>(); h && h->enabled) return h;
    return nullptr;
}

bool BlocksRays(const DrawItem& item) {
    if (item.kind == DrawItem::Kind::Image) return static_cast<Image*>(item.component)->raycastTarget;
    if (item.kind == DrawItem::Kind::Text) return static_cast<Text*>(item.component)->raycastTarget;
    // Custom drawables in a canvas never take a press; it falls through to what lies below.
    return false;
}

}  // namespace

PointerHandler* InputRouter::HitTest(Vec2 screen) const {
    // Builds the whole list afresh, layout included, so the answer fits the tree as it is now, at
    // the cost of a full walk per call.
    auto items = BuildDrawList(_root, _screenSize);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto& item = *it;
        if (item.canvas) {
            if (!BlocksRays(item) || !item.screenRect.Contains(screen)) continue;
            // A graphic whose group is not interactable is passed over rather than swallowing the
            // press.
            if (!GroupInteractable(*item.node)) continue;
            return HandlerAtOrAbove(item.node);  // the topmost graphic takes the press, handler or not
        }
        if (item.kind != DrawItem::Kind::Sprite) continue;
        auto* camera = FindCamera(_root);
        if (!camera) continue;
        auto* sprite = static_cast<SpriteRenderer*>(item.component);
        if (!sprite->ContainsWorldPoint(camera->ScreenToWorld(screen, _screenSize))) continue;
        // Unlike a UI graphic, a sprite with no handler does not end the search; sprites beneath
        // it still get their turn.
        if (auto* h = HandlerAtOrAbove(item.node)) return h;
    }
    return nullptr;
}

Touch* InputRouter::Find(int id) {
    // An id lifted and pressed again within one frame has two entries here, so the finished one
    // must be skipped.
    for (auto& t : _touches)
        if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

InputRouter::Pointer* InputRouter::FindPointer(int id) {
    for (auto& [pid, p] : _pointers)
        if (pid == id) return &p;
    return nullptr;
}

bool InputRouter::HeldByAnother(const PointerHandler* handler, int id) const {
    // The lifetime test matters because a new handler could be given the address of a destroyed
    // one.
    for (auto& [pid, p] : _pointers)
        if (pid != id && p.pressed == handler && !p.pressedLife.expired()) return true;
    return false;
}

void InputRouter::PointerDown(int id, Vec2 screen) {
    if (Find(id)) return;
    _touches.push_back({id, screen, screen, {}, TouchPhase::Began});
    Pointer pointer;
    pointer.event = {id, screen, screen, {}};
    pointer.pressed = HitTest(screen);
    // The second finger is still tracked and polled, but with no handler its moves and release
    // raise no events.
    if (pointer.pressed && HeldByAnother(pointer.pressed, id)) pointer.pressed = nullptr;
    pointer.pressedLife = pointer.pressed ? pointer.pressed->GetNode().Lifetime() : std::weak_ptr<void>();
    // Stored before the callback, so a handler that cancels this pointer at once finds it.
    _pointers.emplace_back(id, pointer);
    auto* pressed = pointer.pressed;
    if (pressed && pressed->onPointerDown) pressed->onPointerDown(pointer.event);
}

void InputRouter::PointerMove(int id, Vec2 screen) {
    Touch* t = Find(id);
    if (!t) return;
    // Adds up over the frame: moves from 100 to 104 to 109 leave 9 here, while the event's delta
    // below holds just the last step, 5.
    t->delta = t->delta + (screen - t->position);
    t->position = screen;
    // Began is kept until EndFrame, so a poller still sees a press that moved in its first frame.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    Pointer* p = FindPointer(id);
    if (!p) return;
    p->event.delta = screen - p->event.screenPosition;
    p->event.screenPosition = screen;
    if (!p->pressed || p->pressedLife.expired()) return;
    // Handlers may press or lift other pointers; work on copies, not on the vector's element.
    auto* pressed = p->pressed;
    auto life = p->pressedLife;
    auto event = p->event;
    // Measured from the press, not the last position: pressed at (100, 100) and now at (106, 108),
    // the distance is 10 and the drag begins.
    if (!p->dragging && pressed->wantsDrag() && (screen - event.pressPosition).Length() >= DragThresholdPixels) {
        p->dragging = true;
        if (pressed->onBeginDrag) pressed->onBeginDrag(event);
    }
    // onBeginDrag may have changed _pointers and left p dangling, so it is looked up again; null
    // means the pointer was released. The move that begins a drag also delivers its first onDrag.
    p = FindPointer(id);
    if (p && p->dragging && !life.expired() && pressed->onDrag) pressed->onDrag(event);
}

void InputRouter::Release(int id, bool canceled) {
    auto it = std::find_if(_pointers.begin(), _pointers.end(), [id](auto& e) { return e.first == id; });
    if (it == _pointers.end()) return;
    // Taken out before any callback, so a handler that releases the same id again finds nothing
    // and no event is sent twice.
    Pointer p = std::move(it->second);
    _pointers.erase(it);
    if (!p.pressed || p.pressedLife.expired()) return;
    if (p.pressed->onPointerUp) p.pressed->onPointerUp(p.event);
    // onPointerUp may have destroyed the handler's node.
    if (p.pressedLife.expired()) return;
    // A cancelled drag still gets onEndDrag, so a handler can rely on it to tidy up. A click needs
    // no drag, no cancel, and the release point to hit the handler that was pressed.
    if (p.dragging) {
        if (p.pressed->onEndDrag) p.pressed->onEndDrag(p.event);
    } else if (!canceled && HitTest(p.event.screenPosition) == p.pressed && p.pressed->onClick) {
        p.pressed->onClick(p.event);
    }
}

void InputRouter::PointerUp(int id, Vec2 screen) {
    Touch* t = Find(id);
    if (!t) return;
    t->delta = t->delta + (screen - t->position);
    t->position = screen;
    // Set before Release, whose handlers may press again and grow _touches; t must not be used
    // after that call.
    t->phase = TouchPhase::Ended;
    if (Pointer* p = FindPointer(id)) {
        p->event.delta = screen - p->event.screenPosition;
        // Release tests for a click at this position, so it has to be current first.
        p->event.screenPosition = screen;
    }
    Release(id, false);
}

void InputRouter::PointerCancel(int id) {
    Touch* t = Find(id);
    if (!t) return;
    t->phase = TouchPhase::Canceled;
    Release(id, true);
}

void InputRouter::KeyDown(Key key) {
    // Repeated key-down events leave a single entry.
    if (std::find(_held.begin(), _held.end(), key) == _held.end()) _held.push_back(key);
}

void InputRouter::KeyUp(Key key) {
    std::erase(_held, key);
    // Recorded even when no press was seen, and it stays until EndFrame, so a quick tap within a
    // frame is not lost.
    _released.push_back(key);
}

bool InputRouter::KeyReleasedThisFrame(Key key) const {
    return std::find(_released.begin(), _released.end(), key) != _released.end();
}

bool InputRouter::KeyHeld(Key key) const { return std::find(_held.begin(), _held.end(), key) != _held.end(); }

std::optional<Touch> InputRouter::PrimaryTouch() const {
    auto down = [](const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; };
    for (auto& t : _touches)
        if (down(t)) return t;
    // With nothing down, the most recently pressed of the finished touches is returned.
    for (auto it = _touches.rbegin(); it != _touches.rend(); ++it)
        if (!down(*it)) return *it;
    return std::nullopt;
}

void InputRouter::EndFrame() {
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    // Just the releases are per-frame; _held carries over until KeyUp.
    _released.clear();
}

}  // namespace td
