#pragma once
// One pop-it board in 3D: its plate and bubbles drawn in a Scene3dView, a collider per bubble
// for the touch rays, and the board's models (a PopitButton per bubble, its PopitInput and
// PopitRotator) driving the blend shapes and the board's orientation.
//
//   board node (PopItBoardView)
//     Shadow           MeshRenderer3d, the plate's edge, dark and faint, behind the board
//     Plate0..R        MeshRenderer3d, the plate's band round each row, in the row's colour
//     Bubble0..N       two MeshRenderer3d: the front dome and the back one, mirrored
//
// Each bubble is two domes back to back: its blend weight w pushes the front one in and lets the
// back one out (back weight = 1 - w), so the pushed bubbles stand up once the board is turned.
// Only the side facing the camera is drawn: the painter's sort would let the hidden side's domes
// show through the plate.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/mesh3d/Collider3d.h"
#include "engine/mesh3d/MeshRenderer3d.h"
#include "engine/scene/Node.h"
#include "games/popit/PopitBoard.h"
#include "games/popit/views/PopItBoardMeshes.h"

namespace td {

namespace PopitCues {
inline constexpr std::string_view Pop = "popit_pop";             // pushed through from the front
inline constexpr std::string_view PushBack = "popit_push_back";  // pushed back from the other side
inline constexpr std::string_view Turn = "popit_turn";
}  // namespace PopitCues

struct PopItBoardViewSettings {
    PopitBoardLayout layout;
    Rect tiltRect;  // the tilt area in its own space (pivot at 0, y up)
    // Degrees at the tilt area's edges. About z our frame turns the other way round from the
    // model's, so a negative ozFrom leans the face towards the finger on both axes.
    float oxFrom = 25;
    float ozFrom = -25;
    float scale = 1;  // of the whole board, so boards of other sizes fill the same place
    float timeToSwitch = PopitButton::DefaultTimeToSwitch;
    std::function<void(std::string_view cue)> playCue;  // may be empty
};

class PopItBoardView final : public Component {
public:
    // Sorting layers: the plate first, so a pushed bubble's dip is never painted over by it.
    static constexpr int ShadowLayer = -2;
    static constexpr int PlateLayer = -1;
    static constexpr int BubbleLayer = 0;
    // A little bigger than the dome: small fingers land a bit off.
    static constexpr float ColliderScale = 1.1f;
    // Where the shadow falls, in world units from the board: away from the light, onto a wall behind.
    static constexpr Vec3 ShadowOffset{0.3f, -0.45f, -1.2f};
    static constexpr float ShadowAlpha = 0.14f;

    PopItBoardView() = default;
    PopItBoardView(const PopItBoardView&) = delete;
    PopItBoardView& operator=(const PopItBoardView&) = delete;
    ~PopItBoardView() override;

    // Builds the plate and bubbles below this node and adds them to the view (which must outlive them).
    void Init(FrameScheduler& scheduler, Scene3dView& view, PopItBoardViewSettings settings);
    // Draws the bubbles of the side towards the camera; runs on every turn and tilt, call it after moving the camera.
    void UpdateShownSide();

    const PopitBoardLayout& Layout() const { return _settings.layout; }
    size_t BubbleCount() const { return _bubbles.size(); }
    PopitButton& Bubble(size_t index) const;
    PopitInput& Input() const { return *_input; }
    PopitRotator& Rotator() const { return *_rotator; }
    const PopItBoardViewSettings& Settings() const { return _settings; }

    // The board's root in 3D; its rotation follows Input().Orientation().
    const Transform3d& BoardTransform() const { return _board; }
    // The model's Euler angles (the plate lying flat, facing up, at 0) as the board's rotation.
    static Quat BoardRotation(Vec3 orientationDegrees);

    // The id (= index) of the bubble a ray meets first; nullopt for nothing or the plate between them.
    std::optional<std::int32_t> HitTest(const Ray3d& ray) const;
    // The middle of a bubble's face on the side towards the child, in world space.
    Vec3 BubbleFaceCentre(size_t index) const;
    MeshRenderer3d& FrontRenderer(size_t index) const;
    MeshRenderer3d& BackRenderer(size_t index) const;
    const std::vector<MeshRenderer3d*>& PlateRenderers() const { return _plate; }
    // The front of the plate faces the camera (its bubbles are the ones drawn).
    bool FrontFacesCamera() const { return _frontShown; }

private:
    struct BubbleParts {
        std::unique_ptr<PopitButton> button;
        MeshRenderer3d* front = nullptr;
        MeshRenderer3d* back = nullptr;
        SphereCollider3d collider;
        Subscription shape;
    };

    PopItBoardViewSettings _settings;
    PopitBoardMeshes _meshes;
    Transform3d _board;
    Physics3d _physics;
    BoxCollider3d _plateCollider;
    std::unique_ptr<PopitRotator> _rotator;
    std::unique_ptr<PopitInput> _input;
    std::vector<std::unique_ptr<BubbleParts>> _bubbles;
    std::vector<MeshRenderer3d*> _plate;
    MeshRenderer3d* _shadow = nullptr;
    const Scene3dView* _view = nullptr;
    bool _frontShown = true;
    Subscription _orientation;
};

}  // namespace td
