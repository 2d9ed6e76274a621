/*
 * Switches the pop-it screen and its two boards on and off with the game's state, and turns raw
 * touches into hits on the shown board and into tilt. The presenter folds three observables of the
 * game's model into one shown board. The controls rebind the turn button, the knob and the camera
 * whenever that board changes, and poll the touches on each scheduler frame. Pointer events on the
 * tilt pad mark only the press and release of the rotator; the finger's position reaches it
 * through the polling.
 */
#include "games/popit/views/PopItScreenControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Errors.h"
#include "engine/scene/DrawList.h"

namespace td {

// FitCamera, Frame and TiltLocal test the result for a width and height above zero before they use
// it, so a node with no canvas yet simply skips their work.
Rect ScreenRectOfNode(const Node& node) {
    auto* rt = node.GetComponent<RectTransform>();
    auto* canvas = CanvasOf(node);
    if (!rt || !canvas) return {};
    return ScreenRectOf(*rt, *canvas);
}

// --- PopItScreenPresenter ---

void PopItScreenPresenter::Init(const PopItGame& game, Node& screen, PopItBoardView& rect, PopItBoardView& hex) {
    _screen = &screen;
    _rect = &rect;
    _hex = &hex;
    // The old subscriptions go before the old model does, so a second Init leaves no callback tied
    // to a model that is gone.
    _subscriptions.Clear();
    _model = std::make_unique<PopItGamePresenter>(game);
    // The delivered value is ignored in all three handlers: Update reads the three flags together,
    // so the outcome does not depend on which one changed first.
    _subscriptions += _model->ModeShown().Subscribe([this](bool) { Update(); });
    _subscriptions += _model->RectShown().Subscribe([this](bool) { Update(); });
    _subscriptions += _model->HexShown().Subscribe([this](bool) { Update(); });
}

void PopItScreenPresenter::Update() {
    const bool mode = _model->ModeShown().Value(), rect = _model->RectShown().Value(), hex = _model->HexShown().Value();
    _screen->SetActive(mode);
    _rect->GetNode().SetActive(rect);
    _hex->GetNode().SetActive(hex);
    // An inactive mode wins over both boards, and rect wins if both flags are set; mode on with
    // neither flag gives null. The nodes are switched before this is published, so whoever reacts
    // to the shown board finds them already in their new state.
    _shown.Set(!mode ? nullptr : rect ? _rect : hex ? _hex : nullptr);
}

// --- PopItScreenControls ---

void PopItScreenControls::Init(FrameScheduler& scheduler, Tweener& tweener, const InputRouter& input,
                               const PopItGame& game, const PopItScreenPresenter& presenter,
                               const PopItControlParts& parts, std::function<void(std::string_view)> playCue) {
    TD_ASSERT(parts.view && parts.tiltArea && parts.knob && parts.turnOver && parts.exit,
              "give the pop-it controls every part (BuildPopItScreen makes them)");
    _scheduler = &scheduler;
    _tweener = &tweener;
    _input = &input;
    _presenter = &presenter;
    _parts = parts;
    // Read before Bind can run FitCamera, which overwrites the camera's angle. Every later fit
    // starts from this value, so the widening never builds on its own result.
    _fieldOfView = _parts.view->camera.fieldOfView;
    _playCue = std::move(playCue);
    _exit = std::make_unique<PopItExitButton>(game);
    _subscriptions.Clear();

    auto* pad = _parts.tiltArea->GetComponent<PointerHandler>();
    if (!pad) pad = &_parts.tiltArea->AddComponent<PointerHandler>();
    pad->onPointerDown = [this](const PointerEventData&) {
        PopItBoardView* board = _presenter->ShownBoard().Value();
        if (!board) return;
        // The rotator is remembered so that the release reaches the one that was pressed, even if
        // another board is shown by then.
        _pressedRotator = &board->Rotator();
        _pressedRotator->OnPointerDown();
    };
    pad->onPointerUp = [this](const PointerEventData&) {
        if (_pressedRotator) _pressedRotator->OnPointerUp();
        _pressedRotator = nullptr;
    };

    _subscriptions += _parts.turnOver->onClick.Subscribe([this] { TurnOver(); });
    _subscriptions += _parts.exit->onClick.Subscribe([this] { _exit->Click(); });
    _subscriptions += _presenter->ShownBoard().Subscribe([this](PopItBoardView* board) { Bind(board); });
    _frame = scheduler.OnFrame([this](double) { Frame(); });
}

// Runs on each change of the shown board, null included. The former board's subscription is
// dropped first so it can no longer drive the button; with no board, the knob and camera stay as
// they are.
void PopItScreenControls::Bind(PopItBoardView* board) {
    _interactable.Dispose();
    // The tap that opened the game is still on the glass (or lifting): it pushes no bubble.
    _ignored.clear();
    for (const auto& touch : _input->Touches()) _ignored.push_back(touch.id);
    if (!board) return;
    Button* button = _parts.turnOver;
    CanvasGroup* group = button->GetNode().GetComponent<CanvasGroup>();
    _interactable = board->Input().RotateInteractable().Subscribe([button, group](bool on) {
        button->SetInteractable(on);
        if (group) group->alpha = on ? 1.0f : 0.6f;
    });
    // A homeward tween left from the former board would keep writing the knob's position over the
    // one placed here.
    _knobHome.Kill();
    PlaceKnob(*board);
    FitCamera();
}

void PopItScreenControls::FitCamera() {
    const Rect r = ViewRect();
    if (r.w <= 0 || r.h <= 0) return;
    const float aspect = r.w / r.h;
    float fov = _fieldOfView;
    if (aspect < WidestFittedAspect) {
        // Pi / 360 turns the full angle in degrees into half of it in radians. Scaling the tangent
        // by 1.6 / aspect keeps tangent times aspect constant, and with it the visible width. With
        // a 60 degree camera and an aspect of 0.8, tan 30 = 0.577 doubles to 1.155, which gives
        // about 98 degrees.
        const float half = std::tan(_fieldOfView * std::numbers::pi_v<float> / 360) * WidestFittedAspect / aspect;
        fov = std::atan(half) * 360 / std::numbers::pi_v<float>;
    }
    _parts.view->camera.fieldOfView = fov;
}

void PopItScreenControls::Frame() {
    if (!GetNode().ActiveInHierarchy()) return;
    PopItBoardView* board = _presenter->ShownBoard().Value();
    if (!board || !board->GetNode().ActiveInHierarchy()) return;
    FitCamera();  // the window may have changed

    // The first touch (the mouse is one too), ended ones of this frame included so a quick tap still pops.
    const auto& touches = _input->Touches();
    auto ignored = [this](const Touch& t) { return std::find(_ignored.begin(), _ignored.end(), t.id) != _ignored.end(); };
    std::optional<Vec2> point;
    for (const auto& touch : touches)
        if (!ignored(touch)) {
            point = touch.position;
            break;
        }
    // Pruned only after the point was chosen, so an ignored touch stays ignored in the frame that
    // ends it. Its id is then released, and a later touch with the same id counts again.
    std::erase_if(_ignored, [&touches](int id) {
        return std::none_of(touches.begin(), touches.end(), [id](const Touch& t) {
            return t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
    });
    if (point) {
        const Rect view = ViewRect();
        // The ray is cast on every frame the touch is present, not just on its first, so a finger
        // sliding over the board reports each new place it reaches.
        if (view.w > 0 && view.h > 0) board->Input().OnPointerHit(board->HitTest(ScreenRay(*point)));
    }
    // Called without a touch too, with nullopt. The point may lie outside the pad, since pressing
    // is reported separately by the pad's pointer handler.
    board->Rotator().Frame(point ? TiltLocal(*point) : std::nullopt);
    // While the turn button is off the knob is left alone, so this does not write over the
    // homeward tween that TurnOver starts.
    if (board->Input().RotateInteractable().Value()) PlaceKnob(*board);
}

void PopItScreenControls::TurnOver() {
    PopItBoardView* board = _presenter->ShownBoard().Value();
    // A refused turn ends here, with no sound, no knob movement and no punch.
    if (!board || !board->Input().ClickRotate()) return;
    if (_playCue) _playCue(PopitCues::Turn);
    // The turn resets the tilt, so the knob rolls home with it.
    auto& knob = _parts.knob->RequireComponent<RectTransform>();
    _knobHome.Kill();
    _knobHome = _tweener->To([&knob] { return knob.anchoredPosition; }, [&knob](Vec2 p) { knob.anchoredPosition = p; },
                             Vec2{}, PopitInput::TurnSeconds);
    // The tweens reach the knob and the button through bare references, so both are linked to this
    // node's lifetime.
    _knobHome.SetLink(GetNode().Lifetime());
    Node* button = &_parts.turnOver->GetNode();
    _punch.Kill(true);
    _punch = _tweener->Punch([button] { return button->LocalScale(); }, [button](Vec2 s) { button->SetLocalScale(s); },
                             Vec2{0.15f, 0.15f}, 0.4f, 4, 0.5f);
    _punch.SetLink(GetNode().Lifetime());
}

void PopItScreenControls::PlaceKnob(const PopItBoardView& board) {
    const auto& s = board.Settings();
    if (s.oxFrom == 0 || s.ozFrom == 0) return;
    const Vec3 o = board.Input().Orientation().Value();
    // Undo the tilt's mapping: the finger's place in the pad that gives this orientation.
    Vec2 local{o.z / s.ozFrom * s.tiltRect.w / 2, (o.x - PopitInput::BaseTilt(board.Input().Side())) / s.oxFrom *
                                                      s.tiltRect.h / 2};
    // Limits the knob to a circle. On a 200 by 200 pad the reach is 62: a full tilt on both axes
    // gives (100, 100), scaled to (62, 62) with length 87.7, then pulled back to about (43.8,
    // 43.8).
    const float reach = KnobTravel * std::min(s.tiltRect.w, s.tiltRect.h) / 2;
    local = local * KnobTravel;
    if (local.Length() > reach) local = local * (reach / local.Length());
    _parts.knob->RequireComponent<RectTransform>().anchoredPosition = {local.x, -local.y};  // canvas y runs down
}

Rect PopItScreenControls::ViewRect() const { return ScreenRectOfNode(_parts.view->GetNode()); }

Ray3d PopItScreenControls::ScreenRay(Vec2 screen) const {
    const Rect r = ViewRect();
    // The camera takes the point relative to the view's own corner, together with the view's size,
    // so the view's screen offset is subtracted first.
    return _parts.view->camera.ScreenPointToRay(screen - Vec2{r.x, r.y}, {r.w, r.h});
}

std::optional<Vec2> PopItScreenControls::TiltLocal(Vec2 screen) const {
    const Rect r = ScreenRectOfNode(*_parts.tiltArea);
    const Canvas* canvas = CanvasOf(*_parts.tiltArea);
    if (r.w <= 0 || r.h <= 0 || !canvas || canvas->scaleFactor <= 0) return std::nullopt;
    const Vec2 c = r.Center();
    // Dividing by the scale factor turns pixels into canvas units, and the y difference is
    // reversed because screen y runs down. With scale 2 and centre (300, 500), the point (340,
    // 460) becomes (20, 20).
    return Vec2{(screen.x - c.x) / canvas->scaleFactor, (c.y - screen.y) / canvas->scaleFactor};
}

}  // namespace td
