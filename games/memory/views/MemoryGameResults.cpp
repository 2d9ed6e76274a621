/*
 * Watches the state of the current round and, the first time it reaches ShowingResults, fills the
 * place with rising balloons. Each balloon carries its own picture load, tap handler and two
 * tweens, and sits in _balloons until a tap moves it to _popped. A timer started with the cheer
 * clears both lists and sends ResultsFinished to the round. Termination of the round clears them
 * early.
 */
#include "games/memory/views/MemoryGameResults.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ProceduralArt.h"

namespace td {

namespace {
// Both tables are indexed with i modulo their length and keep the same colour order, so a disc
// standing in for a missing picture has the balloon's colour.
constexpr const char* BalloonKeys[] = {"balloon_red", "balloon_yellow", "balloon_blue", "balloon_green"};
constexpr Color DiscColors[] = {{0.95f, 0.3f, 0.3f, 1}, {1.0f, 0.84f, 0.2f, 1}, {0.4f, 0.65f, 1.0f, 1},
                                {0.45f, 0.85f, 0.4f, 1}};
constexpr Vec2 BalloonSize{170, 210};
}  // namespace

void MemoryGameResults::Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Node& place,
                             const IAssetLoader<Sprite>* sprites, PlayCue playCue) {
    _tweener = &tweener;
    _place = &place;
    _sprites = sprites;
    _playCue = std::move(playCue);
    _rounds = rounds.Subscribe([this](const MemoryRoundPtr& round) {
        if (!round) return;
        // The previous round is let go first, because Subscribe below calls back at once with the
        // new round's state.
        _states = {};
        std::weak_ptr<MemoryRound> weak = round;
        // Shared, so that copies of the callback see one flag. A round that terminates before its
        // results sets it too and gets no cheer.
        auto done = std::make_shared<bool>(false);
        _states = round->CurrentState().Subscribe([this, weak, done](MemoryRound::State state) {
            if (state == MemoryRound::State::Terminated) {
                *done = true;
                ClearBalloons();  // leaving in the middle of the cheer takes it along
            }
            if (*done || state != MemoryRound::State::ShowingResults) return;
            *done = true;  // once per round
            Celebrate(weak);
        });
    });
}

size_t MemoryGameResults::BalloonsShown() const { return _balloons.size(); }

void MemoryGameResults::Celebrate(const std::weak_ptr<MemoryRound>& round) {
    ClearBalloons();
    const Canvas* canvas = CanvasOf(*_place);
    const Vec2 screen = canvas && canvas->size.x > 0 ? canvas->size : Vec2{1280, 800};
    for (int i = 0; i < BalloonCount; ++i) {
        Node& balloon = _place->CreateChild("Balloon" + std::to_string(i));
        auto& rt = balloon.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 1.0f};  // bottom centre; y grows downwards
        // Spread across the width, in a slightly shuffled order so they do not rise as a wall.
        const float slot = static_cast<float>((i * 4) % BalloonCount) + 0.5f;
        // Since 4 and 9 have no common factor, each slot is used once: 0, 4, 8, 3, 7, 2, 6, 1, 5.
        // On a 1280 wide screen the first three balloons stand at x -512, 0 and 512.
        const float x = (slot / BalloonCount - 0.5f) * screen.x * 0.9f;
        rt.anchoredPosition = {x, BalloonSize.y};
        rt.sizeDelta = BalloonSize;
        auto& image = balloon.AddComponent<Image>();
        image.preserveAspect = true;
        image.raycastTarget = true;
        if (_sprites) {
            // Hidden until the load answers, so no blank rectangle rises in the meantime.
            image.enabled = false;
            Image* target = &image;
            const Color fallback = DiscColors[i % std::size(DiscColors)];
            _loads += _sprites->LoadPrefabObservable("pictures", BalloonKeys[i % std::size(BalloonKeys)])
                          .Subscribe([target, fallback](const std::shared_ptr<Sprite>& sprite) {
                              // A missing picture still gives a balloon to pop.
                              target->sprite = sprite ? sprite : DiscSprite();
                              target->color = sprite ? Color::White() : fallback;
                              target->enabled = true;
                          });
        } else {
            image.sprite = DiscSprite();
            image.color = DiscColors[i % std::size(DiscColors)];
        }
        Node* node = &balloon;
        balloon.AddComponent<PointerHandler>().onPointerDown = [this, node](const PointerEventData&) { Pop(node); };
        // Delays run from 0 (i = 0) to 1 s (i = 4); i = 5 starts at 0.1 s. The last balloon is
        // therefore up after 5.5 s, before the results end at 6 s.
        const float delay = 0.25f * static_cast<float>(i % 5) + 0.1f * static_cast<float>(i / 5);
        // The rise starts 210 below the bottom edge and ends 210 above the top one: from 210 to
        // -1010 on a screen 800 high.
        const float top = -screen.y - BalloonSize.y;
        // The setter holds a reference to the balloon's own RectTransform; the link to the
        // balloon's lifetime ends the tween before that reference goes stale.
        _tweener->FromTo(BalloonSize.y, top, RiseSeconds, [&rt](float y) { rt.anchoredPosition.y = y; })
            .SetEase(Ease::Linear)
            .SetDelay(delay)
            .SetLink(balloon.Lifetime());
        // A gentle sway while rising.
        _tweener->FromTo(x - 18, x + 18, 0.9f, [&rt](float sx) { rt.anchoredPosition.x = sx; })
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo)
            .SetLink(balloon.Lifetime());
        _balloons.push_back(&balloon);
    }
    // The place is emptied before the event goes out, so whatever the event sets off starts
    // without old balloons. The weak pointer lets a round that is already gone be skipped.
    _finish = _tweener->Delay(ResultsSeconds, [this, round] {
                           ClearBalloons();
                           if (auto r = round.lock()) r->SendEvent(MemoryRound::Event::ResultsFinished);
                       })
                  .SetLink(GetNode().Lifetime());
}

void MemoryGameResults::Pop(Node* balloon) {
    auto it = std::find(_balloons.begin(), _balloons.end(), balloon);
    // A balloon popped before is no longer in the list, so a second press gives no second sound.
    if (it == _balloons.end()) return;
    _balloons.erase(it);
    if (_playCue) _playCue("balloon_pop");
    // Hidden now, removed with the rest: the tap that pops it is still being handled on it.
    balloon->SetActive(false);
    _popped.push_back(balloon);
}

void MemoryGameResults::ClearBalloons() {
    // Pending loads write through raw Image pointers, so they are dropped before the balloons are
    // detached.
    _loads.Clear();
    for (Node* balloon : _balloons) balloon->DetachFromParent();
    for (Node* balloon : _popped) balloon->DetachFromParent();
    _balloons.clear();
    _popped.clear();
}

}  // namespace td
