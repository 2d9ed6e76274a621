/*
 * Keeps the node tree, its world transforms and its active state. Parents own children through
 * unique_ptr and children point back with a raw pointer, so AddChild and DetachFromParent change
 * both sides together. World matrices are cached per node against one shared epoch, which each
 * transform setter and each change of parent advances, making every cached matrix stale at once.
 * Active flags are stored per node, and changes to the effective state are passed down to
 * components.
 */
#include "engine/scene/Node.h"

#include <algorithm>

namespace td {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // First, so that watchers see the node as gone while its children and components are still
    // being torn down.
    _lifetime.reset();
    // Children before components: a child's component may still reach its parent's.
    _children.clear();
    _components.clear();
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
    TD_ASSERT(child != nullptr, "AddChild needs a node");
    TD_ASSERT(child->_parent == nullptr, "detach a node from its parent before adding it elsewhere");
    child->_parent = this;
    // The subtree's cached world matrices were worked out without this parent.
    ++s_transformEpoch;
    _children.push_back(std::move(child));
    // Stays valid as siblings are added, since the vector moves the pointers and not the nodes.
    return *_children.back();
}

Node& Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

std::unique_ptr<Node> Node::DetachFromParent() {
    if (!_parent) return nullptr;
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership must leave the vector before erase, which would otherwise destroy this node. A
    // caller that drops the result destroys it too.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    ++s_transformEpoch;
    return self;
}

Node* Node::FindChild(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    // An empty path gives this node, and "a/" gives the same as "a". Each step follows the first
    // child of that name without backtracking, and a leading slash looks for a child with an empty
    // name, so GetPath's result does not work here.
    while (!path.empty() && current) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        current = current->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

void Node::Visit(const std::function<void(Node&)>& visitor) {
    visitor(*this);
    // Indexed, so a visitor may append children during the walk and they are visited too. It must
    // not destroy the node it is given, whose children are read next.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->Visit(visitor);
}

int Node::SiblingIndex() const {
    if (!_parent) return 0;
    auto& siblings = _parent->_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    // A root also reports 0, the same as a first child.
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    int from = SiblingIndex();
    auto self = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The index counts positions after this node is taken out: moving A to 2 in A, B, C, D gives
    // B, C, A, D. Values out of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

std::string Node::GetPath() const {
    std::string path = "/" + _name;
    for (const Node* p = _parent; p; p = p->_parent) path = "/" + p->_name + path;
    return path;
}

Affine2 Node::WorldMatrix() const {
    // A new node's epoch is 0 and the shared one starts at 1, so the first call always computes.
    if (_worldEpoch == s_transformEpoch) return _world;
    // Multiplied in this order (innermost first), not the parent's world times ours: the same bits
    // as before caching, so drawn pixels do not move.
    Affine2 m = LocalMatrix();
    for (const Node* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
    _world = m;
    _worldEpoch = s_transformEpoch;
    return m;
}

Vec2 Node::WorldPosition() const {
    auto m = WorldMatrix();
    return {m.tx, m.ty};
}

void Node::SetWorldPosition(Vec2 p) {
    if (!_parent) {
        SetLocalPosition(p);
        return;
    }
    // Needs an invertible parent matrix, so no ancestor scale may be zero. With an unrotated root
    // parent at x 10 and scale 2, world x 14 becomes local x 2. The depth z is kept.
    SetLocalPosition(_parent->WorldMatrix().Inverse().Apply(p));
}

float Node::WorldRotation() const {
    // A plain sum in degrees, not wrapped: 270 under 180 gives 450. Scales are ignored, mirrored
    // ones included.
    float r = _rotation;
    for (const Node* p = _parent; p; p = p->_parent) r += p->_rotation;
    return r;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_active) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (_active == active) return;
    // Under an inactive ancestor the effective state does not change, so the flag is stored
    // silently and takes effect when that ancestor turns on.
    bool parentActive = !_parent || _parent->ActiveInHierarchy();
    // Set before notifying, so components that ask ActiveInHierarchy get the new answer.
    _active = active;
    if (parentActive) NotifyActive(active);
}

void Node::NotifyActive(bool activeInHierarchy) {
    // Disabled components are told as well. OnActiveChanged must not add or remove components on
    // this node while the loop runs.
    for (auto& c : _components) c->OnActiveChanged(activeInHierarchy);
    // A child switched off by its own flag was inactive before and remains so, so its whole branch
    // is skipped.
    for (auto& child : _children)
        if (child->_active) child->NotifyActive(activeInHierarchy);
}

}  // namespace td
