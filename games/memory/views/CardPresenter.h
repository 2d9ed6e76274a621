#pragma once
// The view of one card place: loads the card's picture, turns the card when it opens or closes,
// greys it once found and hands taps on unfound cards to the current round.
//
//   card node (RectTransform, PointerHandler, CardPresenter)
//     Cover      Image: the card's back
//     Face       Image: the card's front
//       Picture  Image: the picture (or the picture on Face itself)
#include <functional>
#include <memory>

#include "content/AssetLoader.h"
#include "engine/core/ObservableValue.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/memory/Card.h"
#include "games/memory/MemoryRound.h"

namespace td {

class CardPresenter final : public Component {
public:
    // Half a turn; a whole turn is two of them (MemoryGameTimes::CardRotation).
    static constexpr float HalfTurn = 0.5f;
    static constexpr Color FoundTint{0.5f, 0.5f, 0.5f, 1};

    // cover and face are children of this node; the picture is face itself or under it. The loader,
    // rounds source and tweener must outlive the component.
    void Init(IAssetLoader<Sprite>& sprites, ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Node& cover,
              Image& face, Image* picture = nullptr);
    // Called at each turn of a card whose sound is on.
    void SetTurnSound(std::function<void()> play) { _turnSound = std::move(play); }
    // Binds the view to a card; null unbinds.
    void SetCard(CardPtr card);
    const CardPtr& GetCard() const { return _card; }

    Node& Cover() const { return *_cover; }
    Node& Face() const { return _face->GetNode(); }

    // What a tap on the card does.
    void Press();

private:
    void ShowAtOnce(bool opened);
    void Turn(bool opened);

    IAssetLoader<Sprite>* _sprites = nullptr;
    ReadOnlyObservable<MemoryRoundPtr> _rounds;
    Tweener* _tweener = nullptr;
    Node* _cover = nullptr;
    Image* _face = nullptr;
    Image* _picture = nullptr;
    std::function<void()> _turnSound;
    CardPtr _card;
    Tween _turn;
    Subscriptions _disposable;
};

}  // namespace td
