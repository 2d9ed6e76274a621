#pragma once
// One memory board from dealing to results. The round deals the cards, judges every press and tells
// when all pairs are found; the views send it LevelIsReady, ResultsFinished and Interrupted.
//
// On every transition: the "Transition FROM=.. TO=.. BY=.." line, then CurrentState changes (its
// subscribers run), and only then the destination's entry action. ClosingOpenedCards and
// HidingOpenedCards are sub-states of Playing and accept Playing's events too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/RoundStateMachine.h"
#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "games/memory/Card.h"
#include "games/memory/MemoryTypes.h"

namespace td {

class MemoryRound final : public std::enable_shared_from_this<MemoryRound> {
public:
    enum class State : std::int32_t {
        Created = 0,
        LevelLoading = 1,
        LevelSetup = 2,
        ShowingCards = 3,
        Playing = 4,
        ClosingOpenedCards = 5,
        HidingOpenedCards = 6,
        ShowingResults = 7,
        Completed = 8,
        Interrupted = 9,
        Terminated = 10,
    };

    enum class Event : std::int32_t {
        Starting = 0,
        LevelLoaded = 1,
        LevelIsReady = 2,
        CardsShown = 3,
        ResultsFinished = 4,
        Interrupted = 5,
        DoTerminate = 6,
        AllCardsOpened = 7,
        ClosingAnimationShown = 8,
        ShowClosingAnimation = 9,
        HideResolvedCards = 10,
        ResolvedCardsHidden = 11,
    };

    // How long a wrong pair stays face up before both cards turn back.
    static constexpr float WrongPairWait = 0.7f;

    // Deals gameSize / 2 random ids of `elements`, each twice, in random places. Throws
    // ArgumentOutOfRangeException when the set holds fewer ids than the board needs pairs.
    // Timers run on `scheduler`; both it and `random` must outlive the round.
    MemoryRound(const std::vector<std::string>& elements, MemoryGameSize gameSize, FrameScheduler& scheduler,
                IRandom& random);
    MemoryRound(const MemoryRound&) = delete;
    MemoryRound& operator=(const MemoryRound&) = delete;

    // In board order: card i goes to the i-th card place.
    const std::vector<CardPtr>& Cards() const { return _cards; }
    MemoryGameSize GameSize() const { return _gameSize; }
    // Tells this round apart in the log.
    int Number() const { return _number; }

    ReadOnlyObservable<State> CurrentState() const { return _round.CurrentState(); }
    // True exactly while Playing itself, not in its two sub-states.
    ReadOnlyObservable<bool> CanInterrupt() const { return _round.CanInterrupt(); }
    // Id of the pair matched last; set before HidingOpenedCards is published.
    const std::string& LastResolvedElementId() const { return _lastResolvedElementId; }

    // True in `state` or one of its sub-states.
    bool IsInState(State state) const { return _round.Table().IsInState(state); }

    // An event the current state does not accept is logged and ignored.
    void SendEvent(Event event);
    // The child pressed `card`; counts only while exactly Playing.
    void CardPressed(const CardPtr& card);

private:
    using Machine = RoundStateMachine<State, Event>::Machine;

    void Deal(const std::vector<std::string>& elements, IRandom& random);
    void Configure();
    void WatchLoading();
    void WatchAllFound();
    void CheckAllFound();
    void Press(const CardPtr& card);
    void Preview();
    static void SetOpenedSilently(Card& card, bool opened);

    MemoryGameSize _gameSize;
    FrameScheduler& _scheduler;
    int _number;
    std::vector<CardPtr> _cards;
    RoundStateMachine<State, Event> _round{State::Created};
    Machine& _sm = _round.Table();  // the table, for the round's own actions
    std::string _lastResolvedElementId;
    bool _levelIsReadyHeld = false;
    bool _loadedSent = false;
    bool _allFound = false;
    bool _allFoundSent = false;
    Subscriptions _loadedWatch;
    Subscriptions _foundWatch;
    Subscription _pressHandler;
    // One-shot timers belong to no state; they end only with the round.
    Subscriptions _timers;
    Command<CardPtr> _openCardOneTime{_round.CanInterrupt()};
};

std::string_view ToString(MemoryRound::State state);
std::string_view ToString(MemoryRound::Event event);

using MemoryRoundPtr = std::shared_ptr<MemoryRound>;

}  // namespace td
