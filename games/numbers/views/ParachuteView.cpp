/*
 * Builds the nodes of one box under a parent, then turns the model's calls into changes on them:
 * parts shown or hidden, moves, punches, cues and bursts. The scene owns the nodes while this
 * object keeps raw pointers to them, so code that touches them first checks the node's lifetime
 * token. Taps go the other way, from the pointer handler to the model bound by BindBox. Removal
 * takes two steps, hiding at once and detaching in a posted task, and a flag keeps Destroy and the
 * destructor from both asking for it. Bursts hang under a separate effects node and clean up after
 * themselves.
 */
#include "games/numbers/views/ParachuteView.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/ParticleView.h"
#include "games/numbers/views/NumbersArt.h"

namespace td {

namespace {

SpriteRenderer& AddSprite(Node& node, std::shared_ptr<Sprite> sprite, int order, std::optional<Vec2> size = {}) {
    auto& renderer = node.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.sortingOrder = order;
    renderer.size = size;
    return renderer;
}

// The sprite's own proportions, as large as fits in a square of `side` units.
Vec2 FitInSquare(const Sprite& sprite, float side) {
    // A 4 x 2 sprite with side 2.2 is scaled by 2.2 / 4 = 0.55 to 2.2 x 1.1. A sprite without size
    // gets the full square, which avoids dividing by zero.
    const Vec2 natural = sprite.SizeInUnits();
    const float longest = std::max(natural.x, natural.y);
    return longest > 0 ? natural * (side / longest) : Vec2{side, side};
}

// All stars leave in a single burst at time 0, since the steady rate is zero. The longest
// lifetime, 0.85 s, must stay below BurstSecs, because SpawnBurst removes the node then and would
// cut off stars still flying.
ParticleSettings BurstSettings() {
    ParticleSettings s;
    s.maxParticles = ParachuteView::BurstStarCount;
    s.duration = ParachuteView::BurstSecs;
    s.looping = false;
    s.ratePerSecond = 0;
    s.bursts = {{0, ParachuteView::BurstStarCount}};
    s.startLifetime = {0.55f, 0.85f};
    s.startSpeed = {3.0f, 6.0f};
    s.startSize = {0.6f, 1.0f};
    s.shape = EmitterShape::Circle;
    s.shapeRadius = 0.4f;
    s.gravityModifier = 0.5f;
    s.endSizeScale = 0.5f;
    s.endAlphaScale = 0;
    return s;
}

}  // namespace

void RemoveNodeLater(FrameScheduler& scheduler, Node& node) {
    node.SetActive(false);
    Node* target = &node;
    // Detached: the removal must happen even when whoever asked for it is gone by then.
    scheduler.Post([target, life = node.Lifetime()] {
        // The parent may have been deleted, with this node, before the task runs; the token is
        // checked first because target would then dangle.
        if (!life.expired()) target->DetachFromParent();
    }).Detach();
}

ParachuteView::ParachuteView(Node& parent, const ParachuteViewServices& services, const ParachuteInfo& info)
    : _scheduler(services.scheduler),
      _tweener(services.tweener),
      _playCue(services.playCue),
      _effects(services.effects),
      _effectsLife(services.effects.Lifetime()),
      _elementId(info.ElementId) {
    _node = &parent.CreateChild("Parachute");
    _life = _node->Lifetime();
    _tap = &_node->AddComponent<PointerHandler>();

    _canopy = &_node->CreateChild("Canopy");
    // The canopy's origin is the top of the box, so rotating it swings strings and dome about the
    // point where they meet the box.
    _canopy->SetLocalPosition(Vec2{0, BoxSize});
    AddSprite(_canopy->CreateChild("Strings"), NumbersArt::Strings(), NumbersArt::Layer::Strings,
              Vec2{CanopySize.x, StringLength})
        .sways = true;
    auto& dome = _canopy->CreateChild("Dome");
    dome.SetLocalPosition(Vec2{0, StringLength});
    AddSprite(dome, NumbersArt::Canopy(), NumbersArt::Layer::Canopy, CanopySize).sways = true;

    // The box pulses about its bottom edge, so on landing it squashes onto the shelf.
    _boxNode = &_node->CreateChild("Box");
    auto& art = _boxNode->CreateChild("Art");
    art.SetLocalPosition(Vec2{0, BoxSize / 2});
    _boxSprite = &AddSprite(art, NumbersArt::StandInBox(), NumbersArt::Layer::Box, Vec2{BoxSize, BoxSize});

    // Unlike the box, the holder has its origin at the box's middle, so the picture pulses about
    // its centre.
    _holder = &_node->CreateChild("Holder");
    _holder->SetLocalPosition(Vec2{0, BoxSize / 2});
    _picture = &AddSprite(_holder->CreateChild("Picture"), nullptr, NumbersArt::Layer::Picture);

    _boxArt = services.boxArt.Subscribe([this](const std::shared_ptr<Sprite>& art) {
        if (!art || !Alive()) return;
        _boxSprite->sprite = art;
        _boxSprite->size = FitInSquare(*art, BoxSize);
    });
    _pictureLoad = services.sprites.LoadPrefabObservable(info.SetId, info.ElementId)
                       .Subscribe([this](const std::shared_ptr<Sprite>& sprite) { ShowPicture(sprite); });
}

ParachuteView::~ParachuteView() {
    // Both callbacks capture this, so they are cut off before anything else, even when the node is
    // already gone.
    _pictureLoad.Dispose();
    _boxArt.Dispose();
    if (!Alive()) return;
    _tap->onClick = nullptr;
    if (!_destroyed) RemoveNodeLater(_scheduler, *_node);
}

void ParachuteView::BindBox(std::weak_ptr<Parachute> box) {
    if (!Alive()) return;
    // Holds the box weakly: the node may outlive both the box and this view by a frame.
    _tap->onClick = [box = std::move(box)](const PointerEventData&) {
        // The locked pointer keeps the box alive until Touch returns, even if handling the tap
        // drops its other owners.
        if (auto target = box.lock()) target->Touch();
    };
}

Node* ParachuteView::GetNode() const { return Alive() ? _node : nullptr; }

Node* ParachuteView::Part(ParachutePart part) const {
    if (!Alive()) return nullptr;
    switch (part) {
        case ParachutePart::Canopy: return _canopy;
        case ParachutePart::Box: return _boxNode;
        case ParachutePart::Picture: return _holder;
        // The digit parts have no node, so SetVisible ignores them and IsPartShown reports false.
        case ParachutePart::Digits:
        case ParachutePart::Digit: return nullptr;
    }
    return nullptr;
}

bool ParachuteView::IsPartShown(ParachutePart part) const {
    Node* node = Part(part);
    return node && node->ActiveInHierarchy();
}

Vec2 ParachuteView::BoxCentre() const {
    return Alive() ? _node->WorldMatrix().Apply({0, BoxSize / 2}) : Vec2{};
}

void ParachuteView::ShowPicture(const std::shared_ptr<Sprite>& sprite) {
    if (!Alive()) return;
    if (!sprite) {
        // The box opens empty; the count goes on.
        Log::Warning("Numbers: box picture missing: {}", _elementId);
        return;
    }
    _picture->sprite = sprite;
    _picture->size = FitInSquare(*sprite, PictureSize);
}

void ParachuteView::SetVisible(ParachutePart part, bool visible) {
    if (Node* node = Part(part)) node->SetActive(visible);
}

void ParachuteView::SetPosition(const Vec3& position) {
    if (!Alive()) return;
    // A move still running would overwrite this position on its next step.
    _move.Kill();
    _node->SetLocalPosition(position);
}

void ParachuteView::MoveTo(const Vec3& to, float seconds) {
    if (!Alive()) return;
    _move.Kill();
    // The tween's callbacks hold the node, not this view, and the link below ties the tween to the
    // node's lifetime.
    Node* node = _node;
    _move = _tweener.To([node] { return node->LocalPosition(); }, [node](Vec3 p) { node->SetLocalPosition(p); }, to,
                        seconds);
    _move.SetLink(_life);
}

void ParachuteView::Punch(ParachutePunch target, const PunchSettings& punch) {
    if (!Alive()) return;
    Tween& running = _punches.at(static_cast<size_t>(target));
    running.Kill();
    if (target == ParachutePunch::CanopyRotation) {
        Node* node = _canopy;
        node->SetLocalRotation(0);  // a punch swings about where it starts: start it at rest
        running = _tweener.Punch([node] { return node->LocalRotation(); },
                                 [node](float degrees) { node->SetLocalRotation(degrees); }, punch.Amount.z,
                                 punch.DurationSecs, punch.Vibrato, punch.Elasticity);
    } else {
        Node* node = target == ParachutePunch::BoxScale ? _boxNode : _holder;
        // Back to rest first: a punch interrupted at scale 1.2 would otherwise make 1.2 the size
        // the next one swings about.
        node->SetLocalScale({1, 1});
        running = _tweener.Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                                 Vec2{punch.Amount.x, punch.Amount.y}, punch.DurationSecs, punch.Vibrato,
                                 punch.Elasticity);
    }
    running.SetLink(_life);
}

void ParachuteView::Play(ParachuteSound sound) {
    if (!_playCue) return;
    _playCue(sound == ParachuteSound::Landed ? NumbersCues::Landed : NumbersCues::BoxOpened);
}

void ParachuteView::SpawnBurst(const Vec3& at) {
    if (_effectsLife.expired()) return;
    static std::uint64_t seed = 0;  // frame thread only; each burst scatters differently
    auto& node = _effects.CreateChild("Burst");
    // The given point is a landing point in the effects node's space; a box resting at y 0.9
    // bursts from its middle, at 0.9 + 1.1 = 2.0.
    node.SetLocalPosition(Vec3{at.x, at.y + BoxSize / 2, at.z});
    auto& particles = node.AddComponent<ParticleView>(BurstSettings(), ++seed);
    particles.sortingOrder = NumbersArt::Layer::Burst;
    particles.sprites = NumbersArt::BurstStars();
    particles.system.SetPosition(Vec3(node.WorldPosition(), 0));
    particles.Bind(_scheduler);
    particles.system.Play();
    FrameScheduler* scheduler = &_scheduler;
    Node* burst = &node;
    // Captures no this, because the view may be destroyed before the second is over.
    _scheduler.Schedule(BurstSecs, [scheduler, burst, life = node.Lifetime()] {
        if (!life.expired()) RemoveNodeLater(*scheduler, *burst);
    }).Detach();
}

void ParachuteView::Destroy() {
    if (_destroyed) return;
    // Set before the lifetime check, so a repeated call does nothing and the destructor does not
    // ask for a second removal.
    _destroyed = true;
    if (!Alive()) return;
    _move.Kill();
    for (Tween& punch : _punches) punch.Kill();
    _tap->onClick = nullptr;
    RemoveNodeLater(_scheduler, *_node);
}

}  // namespace td
