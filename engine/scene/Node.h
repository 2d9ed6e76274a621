#pragma once
// The scene: a tree of named nodes with local transforms, active flags and components.
// 2D transforms (position with a depth z, rotation about z in degrees, scale); world space is y-up.
// UI nodes carry a RectTransform and live under a Canvas, in canvas pixels, y-down.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Math.h"

namespace td {

class Node;

class Component {
public:
    virtual ~Component() = default;
    Node& GetNode() const { return *_node; }
    bool enabled = true;
    // Called when the node (or an ancestor) turns active or inactive.
    virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}

private:
    friend class Node;
    Node* _node = nullptr;
};

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // --- hierarchy ---
    Node* Parent() const { return _parent; }
    Node& AddChild(std::unique_ptr<Node> child);
    Node& CreateChild(std::string name);
    std::unique_ptr<Node> DetachFromParent();
    const std::vector<std::unique_ptr<Node>>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    Node& Child(size_t index) const { return *_children.at(index); }
    Node* FindChild(std::string_view name) const;
    // "a/b/c" below this node.
    Node* Find(std::string_view path) const;
    // Depth-first, this node first.
    void Visit(const std::function<void(Node&)>& visitor);
    int SiblingIndex() const;
    void SetAsLastSibling();  // drawn last, on top
    void SetSiblingIndex(int index);
    // "/" and the names from the root down, joined by '/': "/Game/Board/Card".
    std::string GetPath() const;

    // --- transform ---
    Vec3 LocalPosition() const { return _position; }
    void SetLocalPosition(Vec3 p) {
        _position = p;
        ++s_transformEpoch;
    }
    void SetLocalPosition(Vec2 p) { SetLocalPosition(Vec3(p, _position.z)); }
    float LocalRotation() const { return _rotation; }
    void SetLocalRotation(float degrees) {
        _rotation = degrees;
        ++s_transformEpoch;
    }
    Vec2 LocalScale() const { return _scale; }
    void SetLocalScale(Vec2 s) {
        _scale = s;
        ++s_transformEpoch;
    }
    Affine2 LocalMatrix() const { return Affine2::TRS(_position.XY(), _rotation, _scale); }
    Affine2 WorldMatrix() const;
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 p);
    float WorldRotation() const;

    // --- active flags ---
    bool ActiveSelf() const { return _active; }
    void SetActive(bool active);
    bool ActiveInHierarchy() const;

    // --- components ---
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from td::Component");
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *component;
        component->_node = this;
        _components.push_back(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T& RequireComponent() const {
        T* t = GetComponent<T>();
        TD_ASSERT(t != nullptr, "the node lacks a component its user needs; add it when building the node");
        return *t;
    }
    template <class T>
    T* GetComponentInChildren() {
        T* found = nullptr;
        Visit([&](Node& n) {
            if (!found) found = n.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren() {
        std::vector<T*> all;
        Visit([&](Node& n) {
            for (auto& c : n._components)
                if (auto* t = dynamic_cast<T*>(c.get())) all.push_back(t);
        });
        return all;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Expires when the node is destroyed; tweens and late callbacks watch it.
    std::weak_ptr<void> Lifetime() const { return _lifetime; }

private:
    void NotifyActive(bool activeInHierarchy);

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Vec3 _position;
    float _rotation = 0;
    Vec2 _scale{1, 1};
    // The world matrix as last worked out, good while no node anywhere has moved or changed parent
    // since: a frame asks for it several times a node (layout, fingerprint, drawing), with nothing moving between.
    static inline std::uint64_t s_transformEpoch = 1;
    mutable std::uint64_t _worldEpoch = 0;
    mutable Affine2 _world;
    bool _active = true;
    std::shared_ptr<char> _lifetime = std::make_shared<char>(0);
};

}  // namespace td
