#include "games/memory/views/MemoryScreen.h"

namespace td {

namespace {

constexpr Color Background{0.78f, 0.93f, 0.7f, 1};  // meadow green
constexpr Color CardBack{0.36f, 0.55f, 0.95f, 1};   // friendly blue
constexpr Color TrainColor{0.9f, 0.3f, 0.25f, 1};

RectTransform& AddStretched(Node& node) {
    auto& rt = node.AddComponent<RectTransform>();
    rt.StretchToParent();
    return rt;
}

CardPresenter& BuildCard(Node& grid, size_t index, const MemoryScreenDeps& deps) {
    Node& card = grid.CreateChild("Card" + std::to_string(index));
    card.AddComponent<RectTransform>();
    Node& cover = card.CreateChild("Cover");
    AddStretched(cover);
    cover.AddComponent<Image>().color = CardBack;
    Node& face = card.CreateChild("Face");
    AddStretched(face);
    auto& faceImage = face.AddComponent<Image>();
    face.SetActive(false);
    auto& view = card.AddComponent<CardPresenter>();
    view.Init(deps.sprites, deps.game.CurrentRound(), deps.tweener, cover, faceImage);
    card.SetActive(false);
    return view;
}

}  // namespace

MemoryScreen BuildMemoryScreen(Node& canvasNode, const MemoryScreenDeps& deps) {
    if (!canvasNode.GetComponent<Canvas>()) canvasNode.AddComponent<Canvas>();
    if (!canvasNode.GetComponent<RectTransform>()) AddStretched(canvasNode);

    MemoryScreen screen;
    screen.root = &canvasNode.CreateChild("MemoryScreen");
    AddStretched(*screen.root);
    screen.root->AddComponent<Image>().color = Background;

    screen.cardsHolder = &screen.root->CreateChild("CardsHolder");
    auto& holder = screen.cardsHolder->AddComponent<RectTransform>();
    holder.sizeDelta = MemoryScreen::BoardSize;

    screen.train = &screen.cardsHolder->CreateChild("Train");
    auto& trainRect = screen.train->AddComponent<RectTransform>();
    trainRect.anchorMin = trainRect.anchorMax = {0, 0.5f};
    trainRect.pivot = {1, 0.5f};
    trainRect.anchoredPosition = {-8, 0};
    trainRect.sizeDelta = {80, 70};
    auto& trainImage = screen.train->AddComponent<Image>();
    trainImage.color = TrainColor;
    trainImage.raycastTarget = false;
    auto& train = screen.train->AddComponent<Train>();
    train.Init(deps.tweener);

    screen.grid = &screen.cardsHolder->CreateChild("Grid");
    AddStretched(*screen.grid);
    auto& grid = screen.grid->AddComponent<GridLayoutGroup>();
    for (size_t i = 0; i < MemoryScreen::CardPlaces; ++i) {
        CardPresenter& view = BuildCard(*screen.grid, i, deps);
        screen.cards.push_back(&view.GetNode());
        screen.cardViews.push_back(&view);
    }

    Node& resultsNode = screen.root->CreateChild("Results");
    AddStretched(resultsNode);
    screen.results = &resultsNode.AddComponent<MemoryGameResults>();
    screen.results->Init(deps.game.CurrentRound(), deps.tweener, resultsNode);

    screen.presenter = &screen.root->AddComponent<MemoryRoundPresenter>();
    screen.presenter->Init(deps.game.CurrentRound(), deps.tweener, {&holder, &grid, screen.cardViews, &train},
                           deps.speak);
    return screen;
}

}  // namespace td
