/*
 * Assembles the scratch screen as a tree of nodes, then hands its parts to a presenter that drives
 * them. Nodes are built from the outside in, and wiring follows the parts it needs: the press
 * filter reads the picture area, and the presenter comes last since it takes the image, scratch,
 * resizer and hint. The returned struct holds plain pointers into the tree and keeps none of it
 * alive.
 */
#include "games/scratch/views/ScratchScreen.h"

#include "engine/scene/DrawList.h"

#include <cmath>
#include <numbers>

namespace td {

namespace {

constexpr float Margin = 0.1f;  // of the screen, on every side
constexpr Color Background{1.0f, 0.91f, 0.64f, 1};  // sunny yellow

RectTransform& AddStretched(Node& node) {
    auto& rt = node.AddComponent<RectTransform>();
    rt.StretchToParent();
    return rt;
}

void AddHintStates(Animator& animator) {
    animator.AddState({"Idle", 1.0, true, nullptr});  // still: the child is busy rubbing
    // A short wobble of the picture: "keep going, there is more to uncover".
    animator.AddState({"Blink", 0.6, false, [](Node& node, float t) {
                           const float pi = std::numbers::pi_v<float>;
                           // Three half waves fade out as t goes from 0 to 1: at t = 1/6 the scale
                           // is 1 + 0.06 * 5/6 = 1.05, and at both ends it is 1, so the picture is
                           // left at its own size.
                           const float s = 1.0f + 0.06f * std::sin(3 * pi * t) * (1 - t);
                           node.SetLocalScale({s, s});
                       }});
}

}  // namespace

ScratchScreen BuildScratchScreen(Node& canvasNode, const ScratchScreenDeps& deps) {
    if (!canvasNode.GetComponent<Canvas>()) canvasNode.AddComponent<Canvas>();
    if (!canvasNode.GetComponent<RectTransform>()) AddStretched(canvasNode);

    ScratchScreen screen;
    screen.root = &canvasNode.CreateChild("ScratchScreen");
    AddStretched(*screen.root);
    screen.root->AddComponent<Image>().color = Background;

    screen.pictureArea = &screen.root->CreateChild("PictureArea");
    auto& area = screen.pictureArea->AddComponent<RectTransform>();
    area.anchorMin = {Margin, Margin};
    area.anchorMax = {1 - Margin, 1 - Margin};
    // With no extra size the area is exactly its anchor span, from 0.1 to 0.9, which is 80 % of
    // the screen each way.
    area.sizeDelta = {};

    screen.frame = &screen.pictureArea->CreateChild("Frame");
    AddStretched(*screen.frame);
    screen.hint = &screen.frame->AddComponent<Animator>();
    AddHintStates(*screen.hint);
    screen.hint->Bind(deps.scheduler);

    screen.picture = &screen.frame->CreateChild("Picture");
    auto& pictureRect = screen.picture->AddComponent<RectTransform>();
    pictureRect.sizeDelta = {0, 0};  // no picture yet
    screen.image = &screen.picture->AddComponent<Image>();
    screen.image->enabled = false;
    screen.image->raycastTarget = false;
    screen.scratch = &screen.picture->AddComponent<RawImageScratch>();
    screen.scratch->Init(deps.signalBus, deps.input);
    // The brush follows a finger pressed on the picture, not a thumb holding the tablet's edge.
    deps.input.FollowOnlyPressesIn([area = screen.pictureArea, life = screen.pictureArea->Lifetime(),
                                    canvas = canvasNode.GetComponent<Canvas>()](Vec2 p) {
        // The lifetime is tested first, since the input service may still hold this filter after
        // the area is gone and the raw pointer would dangle.
        return !life.expired() && ScreenRectOf(area->RequireComponent<RectTransform>(), *canvas).Contains(p);
    });
    screen.picture->AddComponent<AspectRatioFitter>().mode = AspectRatioFitter::Mode::HeightControlsWidth;
    screen.resizer = &screen.picture->AddComponent<RectTransformResizer>();
    screen.resizer->Init(*screen.pictureArea);

    screen.effects = &screen.root->CreateChild("Effects");
    AddStretched(*screen.effects);

    screen.controls = &screen.root->CreateChild("Controls");
    AddStretched(*screen.controls);

    // Hidden before the presenter is wired, so that what Init decides about visibility is not
    // undone here.
    canvasNode.SetActive(false);
    screen.presenter = &screen.root->AddComponent<ScratchRoundPresenter>();
    screen.presenter->Init(deps.roundModel, deps.sprites, deps.gameModel,
                           {&canvasNode, screen.image, screen.scratch, screen.resizer, screen.hint, &deps.tweener, deps.praise});
    return screen;
}

}  // namespace td
