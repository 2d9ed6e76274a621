/*
 * Assembles the pop-it screen as a node tree and answers questions about where its bubbles are and
 * what state they are in. BuildPopItScreen sets up the backdrop, the 3D view with its camera and
 * light, both boards and the on-screen controls, then hands them to the controls and the
 * presenter. Both boards are built up front and start inactive; the presenter tells which one is
 * shown. The query methods go through ShownBoard, so they follow that choice and give an empty
 * answer while there is no board.
 */
#include "games/popit/views/PopItScreen.h"

#include <string>

#include "engine/scene/ProceduralArt.h"
#include "engine/ui/HomeButton.h"
#include "games/popit/views/PopItArt.h"

namespace td {

namespace {

constexpr Color SkyTop{0.80f, 0.90f, 1.00f, 1};
constexpr Color SkyBottom{0.99f, 0.93f, 0.84f, 1};
constexpr Color TurnGreen{0.30f, 0.74f, 0.46f, 1};
constexpr Color PadBlue{0.62f, 0.74f, 0.98f, 1};
constexpr Color KnobPink{0.98f, 0.50f, 0.66f, 1};

// The camera a little below the board's middle, as a child looks at a toy on a table.
constexpr Vec3 CameraEye{0, -2.6f, 11.4f};
constexpr Vec3 CameraTarget{0, -0.15f, 0};

// Both anchors sit on one point, so sizeDelta is the node's full size and does not stretch with
// the parent. With anchor and pivot both {1, 1}, an offset of {-40, -40} leaves a 40 pixel margin
// to that corner.
Node& Boxed(Node& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset, Vec2 pivot) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return node;
}

Node& Centered(Node& parent, std::string name, Vec2 size) {
    return Boxed(parent, std::move(name), {0.5f, 0.5f}, size, {}, {0.5f, 0.5f});
}

// The tilt rectangle is centred on 0: for a size of 250 it runs from -125 to 125 on both axes,
// matching the pivot-at-0 space the settings ask for. The node is switched off only after Init has
// built everything below it.
PopItBoardView& BuildBoard(Node& parent, std::string name, std::string_view type, Scene3dView& view,
                           const PopItScreenDeps& deps) {
    Node& node = parent.CreateChild(std::move(name));
    auto& board = node.AddComponent<PopItBoardView>();
    PopItBoardViewSettings settings;
    settings.layout = MakeBoardLayout(type);
    const float half = PopItScreen::TiltSize / 2;
    settings.tiltRect = {-half, -half, PopItScreen::TiltSize, PopItScreen::TiltSize};
    settings.oxFrom = PopItScreen::TiltDegrees;
    settings.ozFrom = -PopItScreen::TiltDegrees;
    settings.playCue = deps.playCue;
    // The hexagon is taller than the rectangle with bubbles of the same size.
    if (type == PopitModes::Hexagon) settings.scale = 0.88f;
    board.Init(deps.scheduler, view, std::move(settings));
    node.SetActive(false);
    return board;
}

}  // namespace

// Null before the screen is built as well as when the presenter shows nothing, so a default
// PopItScreen can be queried.
PopItBoardView* PopItScreen::ShownBoard() const { return presenter ? presenter->ShownBoard().Value() : nullptr; }

size_t PopItScreen::BubbleCount() const {
    PopItBoardView* board = ShownBoard();
    return board ? board->BubbleCount() : 0;
}

// Gives up early when the view has no area or the point is not beyond the near plane, where a
// projection would mean nothing. The camera projects into a rectangle of the view's size starting
// at 0, so the view's corner is added: {400, 300} in a view at {100, 0} becomes {500, 300}.
std::optional<Vec2> PopItScreen::BubbleOnScreen(size_t index) const {
    PopItBoardView* board = ShownBoard();
    if (!board || !controls || index >= board->BubbleCount() || !root->ActiveInHierarchy()) return std::nullopt;
    const Rect r = controls->ViewRect();
    const Vec3 world = board->BubbleFaceCentre(index);
    if (r.w <= 0 || r.h <= 0 || view->camera.ViewDepth(world) <= view->camera.nearPlane) return std::nullopt;
    const Vec2 at = view->camera.WorldToScreen(world, {r.w, r.h}) + Vec2{r.x, r.y};
    if (!r.Contains(at)) return std::nullopt;
    return at;
}

// Side 1 counts as pushed whichever way the board is turned. An index out of range gives false, as
// does having no board.
bool PopItScreen::IsBubblePushed(size_t index) const {
    PopItBoardView* board = ShownBoard();
    return board && index < board->BubbleCount() && board->Bubble(index).CurrentSide() == 1;
}

// A bubble can be pushed while its side equals the board's. One at 0 can be pushed from the front
// (side 0); it then goes to 1 and is pushable again only once the board is turned to side 1.
bool PopItScreen::IsBubblePushable(size_t index) const {
    PopItBoardView* board = ShownBoard();
    return board && index < board->BubbleCount() && board->Bubble(index).CurrentSide() == board->Input().Side();
}

Rect PopItScreen::TiltAreaRect() const { return tiltArea ? ScreenRectOfNode(*tiltArea) : Rect{}; }

// The returned struct holds plain pointers into the tree below canvasNode, which owns the nodes
// and components; they are valid only as long as that tree is.
PopItScreen BuildPopItScreen(Node& canvasNode, const PopItScreenDeps& deps) {
    if (!canvasNode.GetComponent<Canvas>()) canvasNode.AddComponent<Canvas>();
    UiRect(canvasNode);

    PopItScreen screen;
    screen.root = &CreateStretchedChild(canvasNode, "PopItScreen");
    AddImage(*screen.root, VerticalGradientSprite(SkyTop, SkyBottom, "popit_sky"), Color::White(), true);

    screen.boardNode = &CreateStretchedChild(*screen.root, "Board3d");
    screen.view = &screen.boardNode->AddComponent<Scene3dView>();
    screen.view->camera.LookAt(CameraEye, CameraTarget);
    // From the upper left and in front; a small, soft glint: the bubbles' flat feet then take
    // almost none of it and meet the matte plate without a seam.
    screen.view->lighting.direction = {-0.4f, -0.6f, -0.9f};
    screen.view->lighting.intensity = 0.6f;
    screen.view->lighting.ambient = {0.55f, 0.55f, 0.58f, 1};
    screen.view->lighting.specular = 0.5f;
    screen.view->lighting.shininess = 40;
    // The camera is placed before the boards are built, because a board picks its visible side and
    // shadow strength from the camera's position and would need UpdateShownSide after a later
    // move.
    screen.rectBoard = &BuildBoard(*screen.boardNode, "RectBoard", PopitModes::Rect, *screen.view, deps);
    screen.hexBoard = &BuildBoard(*screen.boardNode, "HexBoard", PopitModes::Hexagon, *screen.view, deps);

    const float tilt = PopItScreen::TiltSize;
    screen.tiltArea = &Boxed(*screen.root, "TiltArea", {1, 1}, {tilt, tilt}, {-40, -40}, {1, 1});
    AddImage(*screen.tiltArea, PopItArt::TiltPad(), PadBlue, true);
    // 0.36 of the pad: 90 pixels across on a pad of 250.
    Node& knob = Centered(*screen.tiltArea, "Knob", {tilt * 0.36f, tilt * 0.36f});
    AddImage(knob, PopItArt::TiltKnob(), KnobPink, false);

    const float turn = PopItScreen::TurnOverSize;
    screen.turnOver = &Boxed(*screen.root, "TurnOver", {0, 1}, {turn, turn}, {48, -48}, {0, 1});
    screen.turnOver->AddComponent<CanvasGroup>();
    AddImage(*screen.turnOver, DiscSprite(), TurnGreen, true);
    Node& turnIcon = Centered(*screen.turnOver, "Icon", {turn * 0.72f, turn * 0.72f});
    AddImage(turnIcon, PopItArt::TurnOverIcon(), Color::White(), false);
    auto& turnButton = screen.turnOver->AddComponent<Button>();

    const float exit = PopItScreen::ExitSize;
    HomeButtonView home = BuildHomeButton(*screen.root, "Exit", {{0, 0}, {0, 0}, {36, 36}, exit});
    screen.exit = home.node;
    auto& exitButton = *home.button;

    // Both components are added before either Init, because the controls' Init takes the presenter
    // by reference.
    screen.presenter = &screen.root->AddComponent<PopItScreenPresenter>();
    screen.controls = &screen.root->AddComponent<PopItScreenControls>();
    screen.controls->Init(deps.scheduler, deps.tweener, deps.input, deps.game, *screen.presenter,
                          {screen.view, screen.tiltArea, &knob, &turnButton, &exitButton}, deps.playCue);
    // Last: it hides the screen until the game starts.
    screen.presenter->Init(deps.game, *screen.root, *screen.rectBoard, *screen.hexBoard);
    return screen;
}

}  // namespace td
