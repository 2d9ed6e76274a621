/*
 * Builds one board in 3D from its layout and ties its models to what is drawn. Init makes the
 * renderers, the colliders and a button per bubble, then subscribes to changes: a button's blend
 * weight reshapes its two domes, and the input's orientation turns _board, the transform that the
 * plate, domes and colliders hang from. A turn also runs UpdateShownSide, which picks the side to
 * draw. HitTest maps a ray to the same id under which Init registered the button. Init comes
 * first, since the other methods use the camera, input and bubbles it sets up.
 */
#include "games/popit/views/PopItBoardView.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Errors.h"

namespace td {

PopItBoardView::~PopItBoardView() = default;

// At 0 only the fixed turn is left, and the front (+z) points up (+y). At o.x = -90 the Euler part
// is +90 about x, which cancels it, so the front faces +z again.
Quat PopItBoardView::BoardRotation(Vec3 o) {
    // The model counts in a left-handed, y-up frame whose camera looks along +z; ours looks along
    // -z. Mirroring z turns its rotations about x and y round and keeps those about z; the fixed
    // -90 about x then stands our xy-plane board up from lying flat.
    return Quat::Euler({-o.x, -o.y, o.z}) * Quat::AxisAngle({1, 0, 0}, -90);
}

void PopItBoardView::Init(FrameScheduler& scheduler, Scene3dView& view, PopItBoardViewSettings settings) {
    TD_ASSERT(_input == nullptr, "a PopItBoardView is built once");
    TD_ASSERT(!settings.layout.bubbles.empty(), "the board needs a layout with bubbles (MakeBoardLayout)");
    _settings = std::move(settings);
    const PopitBoardLayout& layout = _settings.layout;
    _meshes = MakeBoardMeshes(layout);

    _board.scale = {_settings.scale, _settings.scale, _settings.scale};
    _rotator = std::make_unique<PopitRotator>(_settings.tiltRect, _settings.oxFrom, _settings.ozFrom);
    _input = std::make_unique<PopitInput>(scheduler, *_rotator);
    _view = &view;

    Node& shadowNode = GetNode().CreateChild("Shadow");
    _shadow = &shadowNode.AddComponent<MeshRenderer3d>();
    _shadow->mesh = _meshes.shadow;
    _shadow->color = {0.2f, 0.22f, 0.4f, ShadowAlpha};
    _shadow->sortingLayer = ShadowLayer;
    _shadow->backFaceCulling = false;
    _shadow->transform.scale = _board.scale;
    view.Add(*_shadow);

    for (size_t row = 0; row < _meshes.plateRows.size(); ++row) {
        auto& band = GetNode().CreateChild("Plate" + std::to_string(row)).AddComponent<MeshRenderer3d>();
        band.mesh = _meshes.plateRows[row];
        band.color = layout.rowColors[row];
        band.sortingLayer = PlateLayer;
        band.gloss = 0;  // matte, so each band fills in one flat colour
        band.transform.parent = &_board;
        view.Add(band);
        _plate.push_back(&band);
    }
    const float half = layout.plate.thickness / 2;
    // Stops rays that meet the plate between bubbles. It gets no userData, which is how HitTest
    // tells it from a bubble.
    _plateCollider.transform = &_board;
    _plateCollider.size = {layout.plateExtent.x, layout.plateExtent.y, layout.plate.thickness};
    _physics.Add(_plateCollider);

    // Capped at half the spacing so that neighbours in a row touch at most. With the layout's
    // default values it is min(0.4 × 1.1, 1 / 2) = 0.44.
    const float colliderRadius = std::min(layout.bubbleRadius * ColliderScale, layout.spacing / 2);
    for (size_t i = 0; i < layout.bubbles.size(); ++i) {
        // On the heap, because the callbacks below keep p and its address must hold while _bubbles
        // grows.
        auto parts = std::make_unique<BubbleParts>();
        BubbleParts* p = parts.get();
        const Vec2 at = layout.bubbles[i];
        const Color color = layout.rowColors[static_cast<size_t>(layout.rows[i])];
        Node& node = GetNode().CreateChild("Bubble" + std::to_string(i));
        for (bool front : {true, false}) {
            auto& r = node.AddComponent<MeshRenderer3d>();
            r.mesh = _meshes.bubble;
            r.color = color;
            r.sortingLayer = BubbleLayer;
            r.transform.parent = &_board;
            r.transform.position = {at.x, at.y, front ? half : -half};
            // About y, so the back dome keeps its place left to right as seen from behind.
            if (!front) r.transform.SetEulerDegrees({0, 180, 0});
            view.Add(r);
            (front ? p->front : p->back) = &r;
        }
        p->button = std::make_unique<PopitButton>(scheduler, _settings.timeToSwitch, [this, p, i] {
            // Toggle has flipped the side already: 1 means it went through from the front.
            const bool through = p->button->CurrentSide() == 1;
            Log::Info("Popit: bubble {} {}", i, through ? "pushed through" : "pushed back");
            if (_settings.playCue) _settings.playCue(through ? PopitCues::Pop : PopitCues::PushBack);
        });
        // The weight runs to 100 and the meshes take 0 to 1: at 25 the front dome is a quarter
        // pushed in and the back one is at 0.75.
        p->shape = p->button->BlendWeightChanges().Subscribe([p](float weight) {
            p->front->blendWeight = weight / 100;
            p->back->blendWeight = 1 - weight / 100;
        });
        // One sphere, centred in the middle of the plate's thickness, serves both domes. Its tag
        // is the index HitTest returns, and userData marks it as a bubble.
        p->collider.transform = &_board;
        p->collider.center = {at.x, at.y, 0};
        p->collider.radius = colliderRadius;
        p->collider.tag = static_cast<int>(i);
        p->collider.userData = p;
        _physics.Add(p->collider);
        _input->AddButton(static_cast<std::int32_t>(i), *p->button);
        _bubbles.push_back(std::move(parts));
    }
    // Subscribed after the bubbles exist, as UpdateShownSide goes through them. The shadow is not
    // a child of _board: its offset is in world space and must not swing round with the board, so
    // rotation and position are copied to it.
    _orientation = _input->Orientation().Subscribe([this](const Vec3& o) {
        _board.rotation = BoardRotation(o);
        _shadow->transform.rotation = _board.rotation;
        _shadow->transform.position = _board.position + ShadowOffset;
        UpdateShownSide();
    });
}

void PopItBoardView::UpdateShownSide() {
    const Vec3 front = _board.rotation.Rotate({0, 0, 1});
    const Vec3 toCamera = _view->camera.transform.WorldPosition() - _board.WorldPosition();
    // Measured towards this board's own position, not along the camera's view axis. A board seen
    // exactly edge on counts as showing its front.
    _frontShown = Dot(front, toCamera) >= 0;
    for (auto& b : _bubbles) {
        b->front->enabled = _frontShown;
        b->back->enabled = !_frontShown;
    }
    // The shadow is only the plate's edge, so it fades out before the turning board could show its
    // hollow middle.
    const float facing = std::abs(Dot(front, Normalize(toCamera)));
    // Facing is the cosine of the angle to the camera: full shadow from 0.92 (about 23 degrees),
    // half at 0.86, none from 0.8 (about 37 degrees) down.
    const float fade = std::clamp((facing - 0.8f) / 0.12f, 0.0f, 1.0f);
    _shadow->color.a = ShadowAlpha * fade;
    _shadow->enabled = fade > 0;
}

PopitButton& PopItBoardView::Bubble(size_t index) const {
    TD_ASSERT(index < _bubbles.size(), "a bubble index from 0 to BubbleCount() - 1");
    return *_bubbles[index]->button;
}

MeshRenderer3d& PopItBoardView::FrontRenderer(size_t index) const {
    TD_ASSERT(index < _bubbles.size(), "a bubble index from 0 to BubbleCount() - 1");
    return *_bubbles[index]->front;
}

MeshRenderer3d& PopItBoardView::BackRenderer(size_t index) const {
    TD_ASSERT(index < _bubbles.size(), "a bubble index from 0 to BubbleCount() - 1");
    return *_bubbles[index]->back;
}

std::optional<std::int32_t> PopItBoardView::HitTest(const Ray3d& ray) const {
    auto hit = _physics.RayCast(ray);
    if (!hit || !hit->collider->userData) return std::nullopt;
    return hit->collider->tag;
}

// The point lies on the plate's surface, not on top of the dome. The side comes from the input's
// model, not from _frontShown.
Vec3 PopItBoardView::BubbleFaceCentre(size_t index) const {
    TD_ASSERT(index < _bubbles.size(), "a bubble index from 0 to BubbleCount() - 1");
    const Vec2 at = _settings.layout.bubbles[index];
    const float half = _settings.layout.plate.thickness / 2;
    return _board.TransformPoint({at.x, at.y, _input->Side() == 0 ? half : -half});
}

}  // namespace td
