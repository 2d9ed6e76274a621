/*
 * Assembles the whole drag-and-drop screen under a canvas node: background, four zones, the
 * draggable element, win effects, exit controls and the presenters that run rounds. The order of
 * creation matters twice over: later children are drawn over earlier ones, and later presenters
 * are handed objects built before them. Each zone has one model shared by its four game-type
 * presenters and its solved effect. The returned struct holds plain pointers to most of the nodes
 * and components, which belong to the scene tree. The canvas is left inactive until a game starts.
 */
#include "games/puzzle/views/PuzzleScreen.h"

#include "engine/core/Log.h"
#include "games/puzzle/views/BoardGeometry.h"

namespace td {

namespace {

constexpr Color SkyTop = PuzzleScreen::SkyTop;
constexpr Color MeadowBottom = PuzzleScreen::MeadowBottom;
constexpr Color PadColor = PuzzleScreen::PadColor;

// Column centres spread with the width; rows sit around the middle, clear of the corner button.
constexpr float LeftColumn = 0.265f, RightColumn = 0.735f;
constexpr float RowOffset = 145;  // canvas pixels above and below the middle
// Centred between the two columns and about three quarters of the way down, since y grows
// downwards here.
constexpr Vec2 ElementStartAnchor{0.5f, 0.76f};

// The column is a fraction of the board's width, while rowSign is multiplied by RowOffset, so rows
// keep their pixel distance on any screen size.
struct ZonePlace {
    float column;
    float rowSign;
    DropZoneSideType side;
};
// The index here is the zone's index everywhere: it names the node and orders screen.zones. Zone1,
// for example, is in the left column, 145 canvas pixels below the middle.
constexpr ZonePlace Places[PuzzleScreen::ZoneCount] = {
    {LeftColumn, -1, DropZoneSideType::Left},
    {LeftColumn, 1, DropZoneSideType::Left},
    {RightColumn, -1, DropZoneSideType::Right},
    {RightColumn, 1, DropZoneSideType::Right},
};

// Searches below the given root first, then climbs to the topmost node and searches the whole
// tree. The result is null when neither search finds a camera.
Camera* WorldCamera(Node& worldRoot) {
    if (auto* camera = FindCamera(worldRoot)) return camera;
    Node* top = &worldRoot;
    while (top->Parent()) top = top->Parent();
    return FindCamera(*top);
}

// Builds one zone from the back forwards: the pad on the zone node, then the shadow image, then
// the root for loaded pieces. The presenters come last because they are given those nodes.
PuzzleScreen::Zone BuildZone(Node& board, size_t index, const PuzzleScreenDeps& deps,
                             const std::shared_ptr<Sprite>& pad, const std::shared_ptr<StarBurstMaker>& stars) {
    const ZonePlace& place = Places[index];
    PuzzleScreen::Zone zone;
    zone.side = place.side;
    zone.node = &board.CreateChild("Zone" + std::to_string(index));
    auto& rect = zone.node->AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {place.column, 0.5f};
    rect.anchoredPosition = {0, place.rowSign * RowOffset};
    rect.sizeDelta = {PuzzleScreen::ZoneSize, PuzzleScreen::ZoneSize};

    // A soft pad marks the place even while the zone is empty.
    auto& padImage = zone.node->AddComponent<Image>();
    padImage.sprite = pad;
    padImage.color = PadColor;
    padImage.raycastTarget = false;

    Node& shadowNode = zone.node->CreateChild("Shadow");
    auto& shadowRect = AddStretchedRect(shadowNode);
    // On a stretched rect a negative size delta shrinks it, so the silhouette is 20 pixels
    // narrower and lower than its pad and leaves a rim visible.
    shadowRect.sizeDelta = {-20, -20};
    zone.shadowImage = &shadowNode.AddComponent<Image>();
    // Stays off until the shadow presenter has a picture to put in it.
    zone.shadowImage->enabled = false;
    zone.shadowImage->raycastTarget = false;

    zone.feedRoot = &zone.node->CreateChild("Pieces");
    AddStretchedRect(*zone.feedRoot);
    zone.feedRoot->SetActive(false);

    zone.model = deps.dropZoneModelFactory.Create();
    // Halves, Feed and Houses all receive this same root for their pieces. They can share it
    // because a mode change is acted on only by the presenter of the running game type.
    DropZonePiecePresenterBase::Scene pieces{&deps.pieces, deps.pieceSprites, zone.feedRoot, &deps.scheduler};

    zone.shadows = &zone.node->AddComponent<DropZoneShadowPresenter>();
    zone.halves = &zone.node->AddComponent<DropZonePresenterHalves>();
    zone.feed = &zone.node->AddComponent<DropZoneFeedPresenter>();
    zone.houses = &zone.node->AddComponent<DropZoneHousesPresenter>();
    // Side is set on all four before any Init, because Init subscribes to the mode and a hook may
    // need the side.
    for (DropZonePresenterBase* p :
         std::initializer_list<DropZonePresenterBase*>{zone.shadows, zone.halves, zone.feed, zone.houses})
        p->Side = place.side;
    zone.shadows->Init(zone.model, deps.gameModel, deps.sprites, deps.coloredElementLogic, *zone.shadowImage,
                       deps.tweener);
    zone.halves->Init(zone.model, deps.gameModel, pieces);
    zone.feed->Init(zone.model, deps.gameModel, pieces);
    zone.houses->Init(zone.model, deps.gameModel, deps.roundModel, pieces);

    // Holds the star maker by shared pointer, so it lives as long as the effect that uses it.
    zone.node->AddComponent<DropZoneSolvedEffect>().Init(zone.model, [stars](Node& parent) {
        stars->Place(parent, {0.5f, 0.5f}, {}, StarBurstStyle{8, 30, 72, 150, 0.8f, {1.0f, 0.86f, 0.3f, 1}});
    });
    return zone;
}

}  // namespace

PuzzleScreen BuildPuzzleScreen(Node& canvasNode, const PuzzleScreenDeps& deps) {
    // A canvas or rect already on the node is kept, so the caller may configure them beforehand.
    if (!canvasNode.GetComponent<Canvas>()) canvasNode.AddComponent<Canvas>();
    if (!canvasNode.GetComponent<RectTransform>()) AddStretchedRect(canvasNode);
    auto& canvas = canvasNode.RequireComponent<Canvas>();
    canvas.keepStillBottom = true;  // the board and its pictures hold still under the dragged one

    PuzzleScreen screen;
    // One maker serves the bursts of all zones and the win demonstrator.
    screen.stars = std::make_shared<StarBurstMaker>(deps.scheduler, deps.tweener, &deps.sprites);
    screen.root = &canvasNode.CreateChild("PuzzleScreen");
    AddStretchedRect(*screen.root);

    Node& background = screen.root->CreateChild("Background");
    AddStretchedRect(background);
    auto& sky = background.AddComponent<Image>();
    sky.sprite = BoardPictures::Gradient(SkyTop, MeadowBottom);
    sky.raycastTarget = false;

    screen.board = &screen.root->CreateChild("Board");
    AddStretchedRect(*screen.board);
    // Made once and shared, as the zones differ in place and not in picture.
    auto pad = BoardPictures::RoundedSquare();
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i)
        screen.zones[i] = BuildZone(*screen.board, i, deps, pad, screen.stars);

    // After the zones, so the element is drawn over them.
    screen.elementStart = &screen.board->CreateChild("ElementStart");
    auto& startRect = screen.elementStart->AddComponent<RectTransform>();
    startRect.anchorMin = startRect.anchorMax = ElementStartAnchor;
    startRect.sizeDelta = {PuzzleScreen::ElementSize, PuzzleScreen::ElementSize};
    screen.draggable = &screen.elementStart->CreateChild("DraggableElement");
    AddStretchedRect(*screen.draggable);
    Node& imageNode = screen.draggable->CreateChild("Image");
    AddStretchedRect(imageNode);
    screen.draggableImage = &imageNode.AddComponent<Image>();
    // Nothing is drawn at the start position until an element's picture is set.
    screen.draggableImage->enabled = false;
    screen.draggablePresenter = &screen.draggable->AddComponent<DraggableElementPresenter>();
    screen.draggablePresenter->Init(deps.draggableElementModel, deps.sprites, deps.signalBus, deps.coloredElementLogic,
                                    {&canvas, screen.draggableImage, false, &deps.scheduler, &deps.tweener});
    // The zone nodes themselves are the drop areas, so ZoneSize also decides how large a target
    // the child has to hit.
    for (auto& zone : screen.zones) screen.draggablePresenter->AddCollisionArea(*zone.node);

    screen.effects = &screen.root->CreateChild("Effects");
    AddStretchedRect(*screen.effects);
    screen.winDemonstrator = &BuildWinDemonstrator(
        *screen.effects, {deps.signalBus, deps.input, deps.scheduler, deps.sprites, WorldCamera(deps.worldRoot)},
        screen.stars);

    // The exit callback keeps the model's address instead of a reference to deps, which may be
    // gone by the time of the tap. The game model must therefore outlive the screen.
    GameModel* game = &deps.gameModel;
    screen.exitControls = &BuildGameExitControls(*screen.root, {deps.scheduler, deps.tweener, deps.localization},
                                                 [game] { game->StopGame(); });

    screen.roundPresenter = &screen.root->AddComponent<RoundPresenter>();
    // The round presenter gets just the shadow presenter of each zone, in the order of Places.
    std::vector<DropZoneShadowPresenter*> zones;
    for (auto& zone : screen.zones) zones.push_back(zone.shadows);
    screen.roundPresenter->Init(deps.roundModel, deps.draggableElementModel, deps.gameModel, deps.signalBus,
                                deps.scheduler, zones);
    screen.breakGameButton = &screen.root->AddComponent<BreakGameButton>();
    // Needs the exit controls to exist already, since it is handed their back key button.
    screen.breakGameButton->Init(deps.gameModel, deps.backButtonService, deps.signalBus,
                                 screen.exitControls->BackKeyButton());
    screen.gamePresenter = &screen.root->AddComponent<GamePresenter>();
    // Given the outer canvas node, not the screen root, so starting and stopping a game switches
    // everything under that canvas.
    screen.gamePresenter->Init(deps.gameModel, canvasNode);

    // Done last, once everything is wired; GamePresenter switches the canvas on when a game
    // starts.
    canvasNode.SetActive(false);
    return screen;
}

}  // namespace td
