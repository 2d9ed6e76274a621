#pragma once
// Builds the counting game's screen and wires the round's presenter to it. Both parts are shown
// only while the game is active.
//
//   worldRoot
//     NumbersScreen        NumbersScreenState (keyboard model, round presenter, box factory)
//       NumbersCamera      orthographic; its size is the round's choice by the screen's ratio
//       Backdrop           sky, sun, clouds, hills
//       Shelves           two rows of planks; the presenter's landing places are on their top edges
//       Parachutes         one ParachuteView node per box (see ParachuteView.h)
//       Effects            the bursts of opened boxes, which outlive their box
//   canvasNode (Canvas)
//     NumbersUi
//       Keyboard           the number keys along the bottom (see NumberKeyView.h)
//       Exit               the home button, top left: one tap leaves
//
// Leaving and coming back: the round's machine starts only from Offline and nothing brings it back
// there, so when the game stops the screen drops the presenter with its boxes and makes a fresh one.
// The next Run then starts a new board instead of showing the old one frozen.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "content/AssetLoader.h"
#include "content/GameElementProviders.h"
#include "core/ISpeechService.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Input.h"
#include "engine/tween/Tweener.h"
#include "games/numbers/Keyboard.h"
#include "games/numbers/NumbersGame.h"
#include "games/numbers/NumbersRoundPresenter.h"
#include "games/numbers/views/NumberKeyView.h"
#include "games/numbers/views/ParachuteView.h"

namespace td {

struct NumbersScreenDeps {
    FrameScheduler& scheduler;
    IRandom& random;
    Tweener& tweener;
    ISpeechService& speech;
    NumbersGame& game;
    const IGameElementSetProvider& sets;
    // Pictures by element id; also the closed box's picture (NumbersScreen::BoxPictureKey).
    const IAssetLoader<Sprite>& sprites;
    // Its screen size picks the camera size and maps boxes to the screen; set it before building.
    const InputRouter& input;
    // Speaks a random kid compliment; empty: none.
    std::function<void()> speakCompliment = {};
    // Says the game's task as each set of boxes starts to fall; empty: silent.
    std::function<void()> speakTask = {};
    // "numbers_landed", "numbers_box_opened", "numbers_wrong_key" (NumbersCues); empty: silent.
    std::function<void(std::string_view cue)> playCue = {};
    NumbersRoundSettings settings = {};
};

// The round's own scene pieces: the camera and the wrong-key sound.
class NumbersRoundView final : public INumbersRoundView {
public:
    NumbersRoundView(Camera& camera, const InputRouter& input, std::function<void(std::string_view)> playCue)
        : _camera(camera), _cameraLife(camera.GetNode().Lifetime()), _input(input), _playCue(std::move(playCue)) {}
    float CameraRatio() const override { return Camera::Aspect(_input.ScreenSize()); }
    void SetCameraOrthographicSize(float size) override {
        if (!_cameraLife.expired()) _camera.orthographicSize = size;
    }
    void PlayWrongSound() override {
        if (_playCue) _playCue(NumbersCues::WrongKey);
    }

private:
    Camera& _camera;
    std::weak_ptr<void> _cameraLife;
    const InputRouter& _input;
    std::function<void(std::string_view)> _playCue;
};

// Owns what the screen's parts share; lives on the screen's world node.
class NumbersScreenState final : public Component {
public:
    struct Parts {
        Camera* camera = nullptr;
        Node* parachutes = nullptr;
        Node* effects = nullptr;
        std::vector<Shelf> shelves;
        std::vector<Node*> shown;  // active exactly while the game is
    };

    // Makes the keyboard's keys (1 up to the number of shelves less one: every count a spawn can have).
    NumbersScreenState(const NumbersScreenDeps& deps, size_t shelfCount);
    ~NumbersScreenState() override;
    NumbersScreenState(const NumbersScreenState&) = delete;
    NumbersScreenState& operator=(const NumbersScreenState&) = delete;

    // Makes the first presenter and follows the game's activity.
    void Init(Parts parts);
    // Each click of the button calls the current presenter's Close.
    void BindExit(Button& button);

    // The current presenter: a new one after each stop of the game.
    NumbersRoundPresenter& Presenter() const;
    Keyboard& Keys() const { return *_keyboard; }
    const std::vector<NumberButtonPtr>& KeyModels() const { return _keys; }
    // The view of a box of the current board, or null.
    ParachuteView* ViewOf(const Parachute& box) const;
    const std::vector<Shelf>& Shelves() const { return _parts.shelves; }
    ReadOnlyObservable<std::shared_ptr<Sprite>> BoxArt() const { return _boxArt.AsReadOnly(); }

private:
    void NewBoard();
    ParachutePtr MakeBox(const ParachuteInfo& info);

    NumbersScreenDeps _deps;
    std::vector<NumberButtonPtr> _keys;
    std::unique_ptr<Keyboard> _keyboard;
    Parts _parts;
    std::unique_ptr<NumbersRoundView> _roundView;
    ObservableValue<std::shared_ptr<Sprite>> _boxArt{nullptr};
    std::unique_ptr<ParachuteViewServices> _services;
    struct Made {
        std::weak_ptr<Parachute> box;
        std::weak_ptr<ParachuteView> view;
    };
    std::vector<Made> _made;
    std::unique_ptr<NumbersRoundPresenter> _presenter;
    Subscription _boxArtLoad;
    Subscription _exit;
    Subscription _active;
};

struct NumbersScreen {
    static constexpr int ShelfRows = 2;
    static constexpr int ShelvesPerRow = 5;
    static constexpr float ShelfSpacing = 3.6f;                  // world units between places of a row
    static constexpr float RowY[ShelfRows] = {0.9f, -3.3f};      // where boxes rest, top row first
    static constexpr float ExitButtonSize = 130;                 // canvas pixels
    static constexpr std::string_view BoxPictureKey = "box";

    Node* worldNode = nullptr;
    Node* uiNode = nullptr;
    NumbersScreenState* state = nullptr;
    Camera* camera = nullptr;
    Node* parachutes = nullptr;
    Node* effects = nullptr;
    Node* exitButtonNode = nullptr;
    std::vector<NumberKeyView*> keys;  // 1, 2, 3 ... in order
    const InputRouter* input = nullptr;

    // For the composition and an autoplayer.
    NumbersRoundPresenter* Presenter() const { return state ? &state->Presenter() : nullptr; }
    // The boxes of the current spawn, in the order they were put on shelves.
    std::vector<ParachutePtr> Boxes() const;
    Node* BoxNode(const Parachute& box) const;
    // The middle of the box (or of its picture, once open) in screen pixels; empty when not shown.
    std::optional<Vec2> BoxOnScreen(const Parachute& box) const;
    Node* KeyNode(int number) const;
    Node* ExitButtonNode() const { return exitButtonNode; }
    Camera* WorldCamera() const { return camera; }
};

// canvasNode gets a Canvas and a RectTransform if it has none.
NumbersScreen BuildNumbersScreen(Node& worldRoot, Node& canvasNode, const NumbersScreenDeps& deps);

}  // namespace td
