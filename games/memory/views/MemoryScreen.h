#pragma once
// Builds the memory game's screen under a UI canvas node and wires its presenters:
//
//   canvasNode (Canvas)
//     MemoryScreen          full-screen meadow; shown while the game is active; holds the round presenter
//       CardsHolder         fixed-size board, centred; rides in from the right
//         Train             the engine at the board's front (left) edge
//         Grid              GridLayoutGroup of 20 card places
//           Card0..Card19   CardPresenter, each with Cover and Face (Face/Picture)
//       Results             MemoryGameResults; the balloons rise here
//       Exit                the home button, shown while a board loads or is in play
#include <functional>
#include <string>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweener.h"
#include "games/memory/MemoryGame.h"
#include "games/memory/views/CardPresenter.h"
#include "games/memory/views/MemoryGameResults.h"
#include "games/memory/views/MemoryRoundPresenter.h"

namespace td {

struct MemoryScreenDeps {
    Tweener& tweener;
    MemoryGame& game;
    IAssetLoader<Sprite>& sprites;
    // Says a speech key ("speech_farm_3"); may be empty.
    MemoryRoundPresenter::Speak speak;
    // Plays a named sound ("card_turn", "cards_match", ...); may be empty.
    MemoryRoundPresenter::PlayCue playCue = {};
};

struct MemoryScreen {
    static constexpr size_t CardPlaces = 20;  // the largest board
    static constexpr Vec2 BoardSize{1100, 660};

    Node* root = nullptr;  // the MemoryScreen panel
    Node* cardsHolder = nullptr;
    Node* grid = nullptr;
    Node* train = nullptr;
    // All places in board order: card i of a round goes to cards[i]; places beyond the board are hidden.
    std::vector<Node*> cards;
    std::vector<CardPresenter*> cardViews;
    MemoryRoundPresenter* presenter = nullptr;
    MemoryGameResults* results = nullptr;
    Node* exitButton = nullptr;
};

// Shows the game's screen exactly while the game is active.
class MemoryGamePresenter final : public Component {
public:
    void Init(const MemoryGame& game, Node& screen);

private:
    Subscription _active;
};

// The canvas node gets a Canvas (and a RectTransform) if it has none.
MemoryScreen BuildMemoryScreen(Node& canvasNode, const MemoryScreenDeps& deps);

}  // namespace td
