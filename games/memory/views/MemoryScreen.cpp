/*
 * Creates the memory game's node tree up front, with a fixed number of card places, and connects
 * its parts. The cards, train, results and exit button are made first, because the round presenter
 * is handed them in its Init. The returned struct holds plain pointers into the tree under the
 * canvas node, so it is usable only while those nodes live. Layout is done with anchors, and the
 * engine's picture is computed from shapes rather than loaded.
 */
#include "games/memory/views/MemoryScreen.h"

#include <cmath>

#include "engine/scene/ProceduralArt.h"
#include "engine/ui/HomeButton.h"

namespace td {

namespace {

constexpr Color MeadowTop{0.72f, 0.9f, 1.0f, 1};
constexpr Color MeadowBottom{0.7f, 0.9f, 0.55f, 1};
constexpr Color CardBack{0.36f, 0.55f, 0.95f, 1};
constexpr Color CardStar{1.0f, 0.9f, 0.45f, 1};
constexpr float ExitSize = 120;

const Color Clear{1, 1, 1, 0};

RectTransform& AddStretched(Node& node) {
    auto& rt = node.AddComponent<RectTransform>();
    rt.StretchToParent();
    return rt;
}

// A child filling `inset` (fraction of each side) of its parent.
Node& Inset(Node& parent, std::string name, float inset) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = node.AddComponent<RectTransform>();
    // An inset of 0.24 puts the anchors at 0.24 and 0.76, so the child covers the middle 52 % of
    // each side; the zero sizeDelta adds nothing to that. At 0.5 or more no area would be left.
    rt.anchorMin = {inset, inset};
    rt.anchorMax = {1 - inset, 1 - inset};
    rt.sizeDelta = {};
    return node;
}

// A little red engine facing right: boiler, cab, chimney and wheels.
std::shared_ptr<Sprite> Locomotive() {
    // Static, so the picture is made on the first call and shared afterwards. The function colours
    // one point and the first matching test wins, so the order of the tests is the order of the
    // layers, front to back.
    static auto sprite = DrawProceduralSprite(160, 128, "memory_train_right", [](float mirroredX, float y) {
        // The cab centred at x = 120 therefore shows at 40, and the chimney at 40 shows at 120.
        const float x = 160 - mirroredX;  // drawn facing left, shown facing right
        const Color red{0.9f, 0.3f, 0.25f, 1}, dark{0.25f, 0.22f, 0.3f, 1}, gold{1.0f, 0.8f, 0.3f, 1},
            window{0.75f, 0.9f, 1.0f, 1};
        auto disc = [](float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) <= r; };
        if (disc(x, y, 40, 104, 18) || disc(x, y, 84, 104, 18) || disc(x, y, 126, 104, 18))
            return disc(x, y, 40, 104, 7) || disc(x, y, 84, 104, 7) || disc(x, y, 126, 104, 7) ? gold : dark;
        if (RoundedBoxDistance(x, y, 120, 52, 30, 34, 8) <= 0) {  // the cab, at the back
            return RoundedBoxDistance(x, y, 120, 44, 17, 14, 5) <= 0 ? window : red;
        }
        if (RoundedBoxDistance(x, y, 70, 70, 58, 22, 12) <= 0) return y < 56 ? Color{0.95f, 0.42f, 0.35f, 1} : red;
        if (RoundedBoxDistance(x, y, 40, 34, 9, 16, 4) <= 0) return dark;  // chimney
        if (x < 16 && y > 78 && y < 92 && x > 2) return gold;              // buffer
        return Clear;
    });
    return sprite;
}

CardPresenter& BuildCard(Node& grid, size_t index, const MemoryScreenDeps& deps) {
    Node& card = grid.CreateChild("Card" + std::to_string(index));
    card.AddComponent<RectTransform>();
    Node& cover = card.CreateChild("Cover");
    AddStretched(cover);
    AddImage(cover, RoundedCardSprite(), CardBack, true);
    Node& star = Inset(cover, "Star", 0.24f);
    AddImage(star, StarSprite(), CardStar, false).preserveAspect = true;
    Node& face = card.CreateChild("Face");
    AddStretched(face);
    auto& faceImage = AddImage(face, RoundedCardSprite(), Color::White(), true);
    Node& picture = Inset(face, "Picture", 0.1f);
    auto& pictureImage = AddImage(picture, nullptr, Color::White(), false);
    face.SetActive(false);
    auto& view = card.AddComponent<CardPresenter>();
    view.Init(deps.sprites, deps.game.CurrentRound(), deps.tweener, cover, faceImage, &pictureImage);
    // The callback is copied into the closure, so the sound does not depend on deps outliving the
    // build.
    if (deps.playCue) view.SetTurnSound([play = deps.playCue] { play("card_turn"); });
    card.SetActive(false);
    return view;
}

Button& BuildExit(Node& root) {
    return *BuildHomeButton(root, "Exit", {{0, 0}, {0, 0}, {36, 36}, ExitSize}).button;
}

}  // namespace

void MemoryGamePresenter::Init(const MemoryGame& game, Node& screen) {
    Node* node = &screen;
    // Captures the bare node pointer, so the screen node must live as long as this subscription.
    _active = game.IsActive().Subscribe([node](bool active) { node->SetActive(active); });
}

MemoryScreen BuildMemoryScreen(Node& canvasNode, const MemoryScreenDeps& deps) {
    if (!canvasNode.GetComponent<Canvas>()) canvasNode.AddComponent<Canvas>();
    if (!canvasNode.GetComponent<RectTransform>()) AddStretched(canvasNode);

    MemoryScreen screen;
    screen.root = &canvasNode.CreateChild("MemoryScreen");
    AddStretched(*screen.root);
    AddImage(*screen.root, VerticalGradientSprite(MeadowTop, MeadowBottom, "memory_meadow"), Color::White(), true);

    screen.cardsHolder = &screen.root->CreateChild("CardsHolder");
    auto& holder = screen.cardsHolder->AddComponent<RectTransform>();
    holder.sizeDelta = MemoryScreen::BoardSize;

    screen.train = &screen.cardsHolder->CreateChild("Train");
    auto& trainRect = screen.train->AddComponent<RectTransform>();
    // Both anchors and the pivot sit at the middle of a left edge, so the engine's left side meets
    // the board's, and sizeDelta is its full size.
    trainRect.anchorMin = trainRect.anchorMax = {0, 0.5f};
    trainRect.pivot = {0, 0.5f};
    trainRect.sizeDelta = {MemoryRoundPresenter::TrainWidth, 128};
    AddImage(*screen.train, Locomotive(), Color::White(), false);
    auto& train = screen.train->AddComponent<Train>();
    train.Init(deps.tweener);

    screen.grid = &screen.cardsHolder->CreateChild("Grid");
    AddStretched(*screen.grid);
    auto& grid = screen.grid->AddComponent<GridLayoutGroup>();
    // The index ties a node's name to its slot in cards and cardViews, so the three must stay in
    // step. Places are built hidden, whatever board is played later.
    for (size_t i = 0; i < MemoryScreen::CardPlaces; ++i) {
        CardPresenter& view = BuildCard(*screen.grid, i, deps);
        screen.cards.push_back(&view.GetNode());
        screen.cardViews.push_back(&view);
    }

    Node& resultsNode = screen.root->CreateChild("Results");
    AddStretched(resultsNode);
    screen.results = &resultsNode.AddComponent<MemoryGameResults>();
    screen.results->Init(deps.game.CurrentRound(), deps.tweener, resultsNode, &deps.sprites, deps.playCue);

    Button& exit = BuildExit(*screen.root);
    screen.exitButton = &exit.GetNode();

    screen.presenter = &screen.root->AddComponent<MemoryRoundPresenter>();
    // Comes after the loop and the exit button: the card list must be full and the button must
    // exist when they are passed on.
    screen.presenter->Init(deps.game.CurrentRound(), deps.tweener, {&holder, &grid, screen.cardViews, &train, &exit},
                           deps.speak, deps.playCue);
    // Sits on the canvas node, not on the screen it switches, so hiding the screen leaves this
    // component's own node active.
    canvasNode.AddComponent<MemoryGamePresenter>().Init(deps.game, *screen.root);
    return screen;
}

}  // namespace td
