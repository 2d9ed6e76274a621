/*
 * Lays out each published round and connects it to the sounds, the speech and the exit button.
 * Build first releases what belonged to the previous board, binds the new round, sizes holder and
 * grid, hands out the cards and starts the ride-in, whose end sends LevelIsReady. Holder, grid,
 * train and button are shared by successive boards, so leftovers of an old round would act on the
 * new one. Train animates only its own height, which leaves its horizontal place to the grid
 * fitting.
 */
#include "games/memory/views/MemoryRoundPresenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "games/memory/MemoryMenu.h"

namespace td {

void Train::Init(Tweener& tweener) {
    _tweener = &tweener;
    // The tweener is stored before this, because Subscribe calls SetMoving at once with the
    // current value and a true one needs it.
    _binding = IsMoving.Subscribe([this](bool moving) { SetMoving(moving); });
}

void Train::SetMoving(bool moving) {
    _bob.Kill();
    auto* rt = GetNode().GetComponent<RectTransform>();
    if (!rt) return;
    if (!moving) {
        rt->anchoredPosition.y = _restY;
        return;
    }
    // The height is remembered when the bob starts, since a bob stopped anywhere between it and 6
    // units above would otherwise leave the engine off its rail.
    _restY = rt->anchoredPosition.y;
    const float rest = _restY;
    _bob = _tweener->FromTo(rest, rest - 6.0f, 0.2f, [rt](float y) { rt->anchoredPosition.y = y; })
               .SetLoops(-1, LoopType::Yoyo)
               .SetLink(GetNode().Lifetime());
}

void MemoryRoundPresenter::Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Parts parts,
                                Speak speak, PlayCue playCue) {
    TD_ASSERT(parts.cardsHolder && parts.grid, "give the presenter the card holder and its grid");
    _tweener = &tweener;
    _parts = std::move(parts);
    _speak = std::move(speak);
    _playCue = std::move(playCue);
    // Taken once, before FitBoard first changes the holder's size. Read later, it would already be
    // a shrunken board, and each new board would be scaled from the last.
    _largestBoard = _parts.cardsHolder->sizeDelta;
    if (_parts.exitButton) _parts.exitButton->GetNode().SetActive(false);
    _rounds = rounds.Subscribe([this](const MemoryRoundPtr& round) {
        // A null round builds nothing and leaves the last board as it stands.
        if (round) Build(round);
    });
}

void MemoryRoundPresenter::Build(const MemoryRoundPtr& round) {
    _disposable.Clear();
    // The old ride moves the same holder, so it has to stop before the new one starts.
    _rideIn.Kill();

    _exit.Clear();

    std::weak_ptr<MemoryRound> weak = round;
    _disposable += round->CurrentState().Subscribe([this, weak](MemoryRound::State state) {
        auto r = weak.lock();
        if (!r) return;
        auto cue = [this](std::string_view name) {
            if (_playCue) _playCue(name);
        };
        switch (state) {
            case MemoryRound::State::ShowingCards: cue("cards_showing"); break;
            case MemoryRound::State::ClosingOpenedCards: cue("cards_wrong"); break;
            case MemoryRound::State::ShowingResults: cue("memory_finish"); break;
            case MemoryRound::State::HidingOpenedCards: {
                cue("cards_match");
                const std::string text = SpeechKey(r->LastResolvedElementId());
                Log::Info("Memory says " + text);
                if (_speak) _speak(text);
                break;
            }
            default: break;
        }
    });
    BindExit(round);

    const auto& cards = round->Cards();
    if (cards.size() > _parts.cards.size()) {
        Log::Error("Memory board has more cards than card places; extra cards are not shown");
    }
    // FitBoard comes first: FitGrid works out the cell size from the holder size set here.
    FitBoard();
    FitGrid(round->GameSize(), cards.size());
    // Runs over the places, not the cards, so places left over from a larger board are hidden.
    for (size_t i = 0; i < _parts.cards.size(); ++i) {
        const bool shown = i < cards.size();
        _parts.cards[i]->GetNode().SetActive(shown);
        if (shown) _parts.cards[i]->SetCard(cards[i]);
    }

    // From just beyond the left edge to the centre, the engine in front.
    const float x = -(1 + RideInMargin) * ScreenWidth();
    RectTransform* holder = _parts.cardsHolder;
    // With a screen 1280 wide the holder starts at -1408. Even a board as wide as the screen then
    // has its right edge 128 units outside the left side.
    holder->anchoredPosition = {x, 0};
    if (_parts.train) _parts.train->IsMoving.Set(true);
    Train* train = _parts.train;
    auto move = [holder](Vec2 p) { holder->anchoredPosition = p; };
    _rideIn = _tweener->FromTo(Vec2{x, 0}, Vec2{0, 0}, RideInSeconds, move)
                  .SetLink(GetNode().Lifetime())
                  .OnComplete([weak, train] {
                      // The round is held weakly, so the ride does not keep an abandoned board
                      // alive.
                      if (auto r = weak.lock()) r->SendEvent(MemoryRound::Event::LevelIsReady);
                      if (train) train->IsMoving.Set(false);
                  });
}

void MemoryRoundPresenter::BindExit(const MemoryRoundPtr& round) {
    Button* button = _parts.exitButton;
    if (!button) return;
    std::weak_ptr<MemoryRound> weak = round;
    // One press per board; after Terminated the board no longer drives the button.
    auto done = std::make_shared<bool>(false);
    _exit += button->onClick.Subscribe([weak, done] {
        auto r = weak.lock();
        if (!r || *done) return;
        *done = true;
        // The flag is already set here, so the state change caused by this event finds it and
        // hides the button.
        r->SendEvent(MemoryRound::Event::Interrupted);
    });
    _exit += round->CurrentState().Subscribe([weak, button, done](MemoryRound::State state) {
        auto r = weak.lock();
        if (!r) return;
        if (state == MemoryRound::State::Terminated) {
            *done = true;
            button->GetNode().SetActive(false);
            return;
        }
        // A board still loading may never load (a broken picture): the child can always leave it.
        const bool leavable = r->IsInState(MemoryRound::State::Playing) || state == MemoryRound::State::LevelLoading;
        // IsInState also covers the two sub-states of Playing, so the button does not flicker
        // while a pair closes or hides.
        button->GetNode().SetActive(!*done && leavable);
    });
}

float MemoryRoundPresenter::EdgePixels(Vec2 screenPixels) {
    const float dpi = std::max(screenPixels.x, screenPixels.y) >= PhoneLongSidePixels ? PhoneDpi : OtherDpi;
    // 25.4 mm make an inch: 6 mm are about 94 px at 400 dpi and 38 px at 160 dpi.
    return EdgeMillimetres / 25.4f * dpi;
}

// Scales the largest board to the room left by the screen edges, the exit button and the engine.
// The cards' proportions stay as they are, because one factor serves both directions.
void MemoryRoundPresenter::FitBoard() {
    const Canvas* canvas = CanvasOf(GetNode());
    const Vec2 screen = canvas && canvas->size.x > 0 ? canvas->size : Vec2{1280, 800};
    const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;
    // The margin is worked out in pixels and divided back into canvas units: 94.5 px at a scale
    // factor of 1.5 are 63 units.
    const float edge = std::max(CardSpacing, EdgePixels(screen * scale) / scale);
    // The exit sits in a corner: the centred board keeps clear of its column or of its row.
    Vec2 corner{};
    if (_parts.exitButton)
        if (const auto* rt = _parts.exitButton->GetNode().GetComponent<RectTransform>())
            corner = rt->anchoredPosition + rt->sizeDelta + Vec2{CardSpacing, CardSpacing};
    // The parked engine stands on the board's right, inside the holder: it stays on screen too.
    const float strip = _parts.train ? TrainWidth + TrainGap : 0.0f;
    auto scaleFor = [&](Vec2 room) {
        // The factor stops at 1, so the board never outgrows its designed size, and at 0.1, so a
        // tiny screen cannot give a zero or negative one.
        return std::max(0.1f, std::min({1.0f, (room.x - strip) / _largestBoard.x, room.y / _largestBoard.y}));
    };
    // Margins count twice because the board is centred. With a corner of 116 by 116 and an edge of
    // 37.8 on 1280 by 800, the room is 1048 by 724.4 beside the exit or 1204.4 by 568 below it;
    // the larger resulting scale wins.
    const float besideExit = scaleFor({screen.x - 2 * std::max(corner.x, edge), screen.y - 2 * edge});
    const float belowExit = scaleFor({screen.x - 2 * edge, screen.y - 2 * std::max(corner.y, edge)});
    const Vec2 cards = _largestBoard * std::max(besideExit, belowExit);
    _parts.cardsHolder->sizeDelta = {cards.x + strip, cards.y};
    if (auto* gridRect = _parts.grid->GetNode().GetComponent<RectTransform>()) {
        // For a grid stretched over the holder this frees the engine's strip on the right; the
        // shift by half of it keeps the cards against the left edge.
        gridRect->sizeDelta = {-strip, 0};
        gridRect->anchoredPosition = {-strip / 2, 0};
    }
}

void MemoryRoundPresenter::FitGrid(MemoryGameSize size, size_t cardCount) {
    static const MemoryGameSettings table = MemoryGameSettings::Default();  // Find points into it
    const MemoryGameSetting* setting = table.Find(size);
    const int rows = std::max(1, setting ? setting->rowCount : 1);
    // Rounds up so that the last cards get a column too: 10 cards in 3 rows need (10 + 2) / 3 = 4
    // columns.
    const int columns = std::max(1, static_cast<int>((cardCount + rows - 1) / static_cast<size_t>(rows)));
    const float strip = _parts.train ? TrainWidth + TrainGap : 0.0f;
    const Vec2 area = _parts.cardsHolder->sizeDelta - Vec2{strip, 0};
    const float w = (area.x - CardSpacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float h = (area.y - CardSpacing * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    // The tighter direction decides, as cells are square. For 4 columns and 3 rows in 800 by 600,
    // w is 188 and h about 189.3, so the side is 188.
    const float side = std::max(1.0f, std::min(w, h));
    _parts.grid->columns = columns;
    _parts.grid->spacing = {CardSpacing, CardSpacing};
    _parts.grid->cellSize = {side, side};
    // The engine pulls the cards, not the empty edge of the board.
    if (_parts.train)
        if (auto* rt = _parts.train->GetNode().GetComponent<RectTransform>()) {
            const float used = side * static_cast<float>(columns) + CardSpacing * static_cast<float>(columns - 1);
            // Half the unused width lies right of centred cards. With an area of 800 and 700 used,
            // the cards end at 750 and the engine goes to 758.
            rt->anchoredPosition.x = (area.x + used) / 2 + TrainGap;
        }
}

float MemoryRoundPresenter::ScreenWidth() const {
    const Canvas* canvas = CanvasOf(GetNode());
    if (!canvas) return 1280;
    // A canvas that has no size yet answers with its reference width, so the ride-in still starts
    // off screen.
    return canvas->size.x > 0 ? canvas->size.x : canvas->referenceResolution.x;
}

}  // namespace td
