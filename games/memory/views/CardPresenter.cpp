/*
 * Shows one Card and follows it through subscriptions. Init wires the nodes and the tap handler
 * and has to run first; SetCard then drops the old bindings, asks for the new picture and draws
 * the current side without a turn. Later changes of IsOpened play a turn, while a tap is only
 * passed to the round and turns nothing here.
 */
#include "games/memory/views/CardPresenter.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

void CardPresenter::Init(IAssetLoader<Sprite>& sprites, ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener,
                         Node& cover, Image& face, Image* picture) {
    _sprites = &sprites;
    _rounds = std::move(rounds);
    _tweener = &tweener;
    _cover = &cover;
    _face = &face;
    _picture = picture ? picture : &face;
    auto* handler = GetNode().GetComponent<PointerHandler>();
    if (!handler) handler = &GetNode().AddComponent<PointerHandler>();
    handler->onClick = [this](const PointerEventData&) { Press(); };
}

void CardPresenter::SetCard(CardPtr card) {
    TD_ASSERT(_tweener != nullptr, "call CardPresenter::Init before SetCard");
    // Bindings and turn end before _card changes, so nothing of the previous card can still draw
    // on this view.
    _disposable.Clear();
    _turn.Kill();
    _card = std::move(card);
    if (!_card) return;

    // Subscribe also delivers the current value, so a card already found is grey from the start.
    _disposable += _card->IsFound.Subscribe(
        [this](bool found) {
            _face->color = found ? FoundTint : Color::White();
            _picture->color = _face->color;
        });

    const std::string id = _card->ID();
    std::weak_ptr<Card> weakCard = _card;
    auto load = _sprites->LoadPrefabObservable("", id);
    _disposable += load.Subscribe([this, weakCard, id](const std::shared_ptr<Sprite>& s) {
        auto card = weakCard.lock();
        if (!card) return;
        if (!s) {
            // The board waits in loading; its exit stays shown, so the child can leave.
            Log::Warning("Memory card picture missing: " + id);
            return;
        }
        _picture->sprite = s;
        _picture->preserveAspect = true;
        // Set last, so whoever waits for the content finds the sprite already in place.
        card->IsContentLoaded.Set(true);
    });

    ShowAtOnce(_card->IsOpened.Value());
    bool first = true;
    _disposable += _card->IsOpened.Subscribe([this, first](bool opened) mutable {
        if (first) {  // the value at binding is shown as is, not turned to
            first = false;
            return;
        }
        Turn(opened);
    });
}

void CardPresenter::Press() {
    if (!_card || _card->IsFound.Value()) return;
    // The round is read at the moment of the tap, so a replaced round never gets it.
    if (MemoryRoundPtr round = _rounds.Value()) round->CardPressed(_card);
}

void CardPresenter::ShowAtOnce(bool opened) {
    _cover->SetActive(!opened);
    Face().SetActive(opened);
    // A turn killed halfway can leave a side narrowed, so both get their full width back.
    _cover->SetLocalScale({1, 1});
    Face().SetLocalScale({1, 1});
}

void CardPresenter::Turn(bool opened) {
    if (_turnSound && _card && _card->IsAudioEnabled) _turnSound();
    Node* toShow = opened ? &Face() : _cover;
    Node* toHide = opened ? _cover : &Face();
    // Two turns overlap on a wrong pair; the newer one takes over so they never fight over one scale.
    _turn.Kill();
    toHide->SetActive(true);
    toShow->SetActive(false);
    auto setScaleX = [](Node* node) { return [node](float x) { node->SetLocalScale({x, node->LocalScale().y}); }; };
    Sequence turn = _tweener->MakeSequence();
    // One side narrows to nothing in 0.5 s, the sides swap while neither has any width, and the
    // other widens for 0.5 s: 1 s in all.
    turn.Append(_tweener->FromTo(1.0f, 0.0f, HalfTurn, setScaleX(toHide)));
    turn.AppendCallback([toShow, toHide] {
        toHide->SetActive(false);
        toHide->SetLocalScale({1, 1});
        toShow->SetActive(true);
    });
    turn.Append(_tweener->FromTo(0.0f, 1.0f, HalfTurn, setScaleX(toShow)));
    // The steps hold raw node pointers, so the turn must end with this node.
    turn.SetLink(GetNode().Lifetime());
    _turn = turn;
}

}  // namespace td
