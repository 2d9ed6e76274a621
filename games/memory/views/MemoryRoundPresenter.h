#pragma once
// Builds each board the memory game publishes: fits the card grid to the card count, hands card i to
// view i, rides the board in behind the little train and then tells the round the level is ready.
// A matched pair's name is said through the injected speech function.
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/core/ObservableValue.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/memory/MemoryRound.h"
#include "games/memory/views/CardPresenter.h"

namespace td {

// The engine pulling the cards in; it bobs while IsMoving is true.
class Train final : public Component {
public:
    void Init(Tweener& tweener);
    ObservableValue<bool> IsMoving{false};

private:
    void SetMoving(bool moving);

    Tweener* _tweener = nullptr;
    Tween _bob;
    float _restY = 0;
    Subscription _binding;
};

class MemoryRoundPresenter final : public Component {
public:
    static constexpr float RideInSeconds = 5.0f;
    // Left at the holder's edge beyond the screen's width before the ride-in, as a fraction of it.
    static constexpr float RideInMargin = 0.1f;
    static constexpr float CardSpacing = 16.0f;
    static constexpr float TrainGap = 8.0f;  // between the last column and the engine
    static constexpr float TrainWidth = 160.0f;
    // The board keeps this far from every screen edge, at the density assumed for the screen: a
    // phone's (~400 dpi at 1920 px or more on its long side) or a tablet's or desktop's (160 dpi).
    static constexpr float EdgeMillimetres = 6.0f;
    static constexpr float PhoneDpi = 400.0f;
    static constexpr float OtherDpi = 160.0f;
    static constexpr float PhoneLongSidePixels = 1920.0f;
    // The edge margin in screen pixels for a screen of this size.
    static float EdgePixels(Vec2 screenPixels);

    using Speak = std::function<void(const std::string&)>;
    // Plays a named sound: "cards_showing", "cards_wrong", "cards_match", "memory_finish".
    using PlayCue = std::function<void(std::string_view)>;

    struct Parts {
        RectTransform* cardsHolder = nullptr;  // its size is the largest board; its anchored position rides in
        GridLayoutGroup* grid = nullptr;       // parent of the card views
        std::vector<CardPresenter*> cards;     // at least as many as the largest board has cards
        Train* train = nullptr;
        Button* exitButton = nullptr;  // shown while the board loads and while it is in play
    };

    // Binds to `rounds` for the life of the component; tweener must outlive it.
    void Init(ReadOnlyObservable<MemoryRoundPtr> rounds, Tweener& tweener, Parts parts, Speak speak,
              PlayCue playCue = {});

    // The speech key said for a matched pair.
    static std::string SpeechKey(const std::string& elementId) { return "speech_" + elementId; }

private:
    void Build(const MemoryRoundPtr& round);
    void BindExit(const MemoryRoundPtr& round);
    void FitBoard();
    void FitGrid(MemoryGameSize size, size_t cardCount);
    float ScreenWidth() const;

    Tweener* _tweener = nullptr;
    Parts _parts;
    Vec2 _largestBoard;
    Speak _speak;
    PlayCue _playCue;
    Subscriptions _exit;  // the exit button's bindings to the current board, until it terminates
    Tween _rideIn;
    Subscription _rounds;
    Subscriptions _disposable;
};

}  // namespace td
