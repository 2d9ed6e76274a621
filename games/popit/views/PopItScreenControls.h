#pragma once
// The pop-it screen's presenter and controls:
//   PopItScreenPresenter  shows the screen while the game is active and the board of the round's type
//   PopItScreenControls   every frame: the first touch cast as a ray into the shown board (which pops
//                         what it hits) and fed to the tilt; the turn-over and exit buttons
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/ObservableValue.h"
#include "engine/mesh3d/MeshRenderer3d.h"
#include "engine/scene/Input.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/popit/PopItControls.h"
#include "games/popit/PopItGame.h"
#include "games/popit/views/PopItBoardView.h"

namespace td {

class PopItScreenPresenter final : public Component {
public:
    // screen, rect and hex must outlive the component (they are its node and nodes below it).
    void Init(const PopItGame& game, Node& screen, PopItBoardView& rect, PopItBoardView& hex);
    // The board on screen; null while the game is not active or no round has a type yet.
    ReadOnlyObservable<PopItBoardView*> ShownBoard() const { return _shown.AsReadOnly(); }
    const PopItGamePresenter& Model() const { return *_model; }

private:
    void Update();

    std::unique_ptr<PopItGamePresenter> _model;
    Node* _screen = nullptr;
    PopItBoardView* _rect = nullptr;
    PopItBoardView* _hex = nullptr;
    ObservableValue<PopItBoardView*> _shown{nullptr};
    Subscriptions _subscriptions;
};

struct PopItControlParts {
    Scene3dView* view = nullptr;
    Node* tiltArea = nullptr;  // needs an Image that takes rays
    Node* knob = nullptr;      // below tiltArea, anchored at its centre
    Button* turnOver = nullptr;
    Button* exit = nullptr;
};

class PopItScreenControls final : public Component {
public:
    static constexpr float KnobTravel = 0.62f;  // of the pad's half size, so the knob stays inside it
    // Narrower views than this widen the camera's angle, so the board keeps clear of the corner buttons.
    static constexpr float WidestFittedAspect = 1.6f;

    // Polls on the scheduler's frames while this node is active. All references must outlive it.
    void Init(FrameScheduler& scheduler, Tweener& tweener, const InputRouter& input, const PopItGame& game,
              const PopItScreenPresenter& presenter, const PopItControlParts& parts,
              std::function<void(std::string_view cue)> playCue);

    // One frame of touch polling (run by Init's frame callback).
    void Frame();
    // The turn-over button's click.
    void TurnOver();

    // Where the 3D view is on screen, as of the last layout.
    Rect ViewRect() const;
    Ray3d ScreenRay(Vec2 screen) const;
    // A screen point in the tilt area's own space (from its centre, y up); nullopt before a layout.
    std::optional<Vec2> TiltLocal(Vec2 screen) const;

private:
    void Bind(PopItBoardView* board);
    void PlaceKnob(const PopItBoardView& board);
    void FitCamera();

    FrameScheduler* _scheduler = nullptr;
    Tweener* _tweener = nullptr;
    const InputRouter* _input = nullptr;
    const PopItScreenPresenter* _presenter = nullptr;
    PopItControlParts _parts;
    float _fieldOfView = 0;  // the camera's own, for views at least as wide as WidestFittedAspect
    std::function<void(std::string_view)> _playCue;
    std::unique_ptr<PopItExitButton> _exit;
    PopitRotator* _pressedRotator = nullptr;  // the tilt pressed on the board shown then
    std::vector<int> _ignored;                 // touches already down when the board was shown
    Tween _knobHome;
    Tween _punch;
    Subscription _frame;
    Subscription _interactable;
    Subscriptions _subscriptions;
};

// A UI node's rectangle in screen pixels, as of the last layout; empty outside a canvas.
Rect ScreenRectOfNode(const Node& node);

}  // namespace td
