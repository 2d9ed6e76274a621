#include "games/memory/MemoryRound.h"

#include <algorithm>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {
int g_nextRoundNumber = 1;  // frame thread only

// Fresh random keys, stable order: ties keep the items' own order.
std::vector<std::string> OrderByRandomKeys(const std::vector<std::string>& items, IRandom& random) {
    std::vector<std::pair<double, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(random.Value(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(items.size());
    for (const auto& key : keys) ordered.push_back(items[key.second]);
    return ordered;
}
}  // namespace

MemoryRound::MemoryRound(const std::vector<std::string>& elements, MemoryGameSize gameSize,
                         FrameScheduler& scheduler, IRandom& random)
    : _gameSize(gameSize), _scheduler(scheduler), _number(g_nextRoundNumber++) {
    Deal(elements, random);
    Configure();
    WatchLoading();
    WatchAllFound();
}

void MemoryRound::Deal(const std::vector<std::string>& elements, IRandom& random) {
    const auto pairs = static_cast<size_t>(PairCount(_gameSize));
    if (elements.size() < pairs)
        throw ArgumentOutOfRangeException("elements", std::to_string(elements.size()),
                                          "The element set holds fewer ids than the board has pairs");
    std::vector<std::string> taken = OrderByRandomKeys(elements, random);
    taken.resize(pairs);
    std::vector<std::string> doubled;
    doubled.reserve(pairs * 2);
    for (const std::string& id : taken) {
        doubled.push_back(id);
        doubled.push_back(id);
    }
    for (std::string& id : OrderByRandomKeys(doubled, random)) _cards.push_back(std::make_shared<Card>(std::move(id)));
}

void MemoryRound::Configure() {
    using S = State;
    using E = Event;
    _sm.SubstateOf(S::ClosingOpenedCards, S::Playing);
    _sm.SubstateOf(S::HidingOpenedCards, S::Playing);
    _sm.Permit({
        // from                 event                     to
        {S::Created,            E::Starting,              S::LevelLoading},
        {S::LevelLoading,       E::LevelLoaded,           S::LevelSetup},
        {S::LevelLoading,       E::Interrupted,           S::Interrupted},  // a picture never came
        {S::LevelSetup,         E::LevelIsReady,          S::ShowingCards},
        {S::ShowingCards,       E::CardsShown,            S::Playing},
        {S::Playing,            E::AllCardsOpened,        S::ShowingResults},
        {S::Playing,            E::Interrupted,           S::Interrupted},
        {S::Playing,            E::ShowClosingAnimation,  S::ClosingOpenedCards},
        {S::Playing,            E::HideResolvedCards,     S::HidingOpenedCards},
        {S::ClosingOpenedCards, E::ClosingAnimationShown, S::Playing},
        {S::HidingOpenedCards,  E::ResolvedCardsHidden,   S::Playing},
        {S::ShowingResults,     E::ResultsFinished,       S::Completed},
        {S::Completed,          E::DoTerminate,           S::Terminated},
        {S::Interrupted,        E::DoTerminate,           S::Terminated},
    });
    // The view's ride onto the screen should outlast the loading of the pictures; if it does not,
    // SendEvent holds LevelIsReady and it is replayed here, so the board never waits in LevelSetup.
    _sm.OnEntry(S::LevelSetup, [this] {
        if (std::exchange(_levelIsReadyHeld, false)) _sm.Fire(E::LevelIsReady);
    });
    _sm.OnEntry(S::ShowingCards, [this] { Preview(); });
    _round.PassThrough({S::Completed, S::Interrupted}, E::DoTerminate);
    _round.PublishTransitions();
    _round.TraceStates("MEMORY ROUND", _number, S::Playing);
    _pressHandler = _openCardOneTime.Subscribe([this](const CardPtr& card) { Press(card); });
}

void MemoryRound::WatchLoading() {
    for (const CardPtr& card : _cards) {
        _loadedWatch += card->IsContentLoaded.Subscribe([this](bool) {
            if (_loadedSent) return;
            const bool all = std::all_of(_cards.begin(), _cards.end(),
                                         [](const CardPtr& c) { return c->IsContentLoaded.Value(); });
            if (!all) return;
            _loadedSent = true;
            SendEvent(Event::LevelLoaded);
        });
    }
}

void MemoryRound::WatchAllFound() {
    for (const CardPtr& card : _cards) {
        _foundWatch += card->IsFound.Subscribe([this](bool) {
            _allFound = std::all_of(_cards.begin(), _cards.end(), [](const CardPtr& c) { return c->IsFound.Value(); });
            CheckAllFound();
        });
    }
    // The state side is heard after each transition has finished, not as a CurrentState subscriber:
    // firing from inside that notification would let later subscribers hear ShowingResults before Playing.
    _sm.OnTransitionCompleted([this](const Machine::Transition&) { CheckAllFound(); });
}

void MemoryRound::CheckAllFound() {
    if (_allFoundSent || !_allFound || _sm.State() != State::Playing) return;
    _allFoundSent = true;
    SendEvent(Event::AllCardsOpened);
}

void MemoryRound::SendEvent(Event event) {
    // A subscriber may drop the last owner of this round while it is still moving (the game empties
    // CurrentRound on Completed); keep it alive until the event is fully handled.
    auto keepAlive = weak_from_this().lock();
    if (event == Event::LevelIsReady && _sm.State() == State::LevelLoading) {
        // Held until LevelSetup is reached (see its entry action).
        Log::Info("MEMORY ROUND '{0}' holds LevelIsReady until the level is loaded", _number);
        _levelIsReadyHeld = true;
        return;
    }
    _sm.Fire(event);
}

void MemoryRound::CardPressed(const CardPtr& card) {
    TD_ASSERT(card != nullptr, "CardPressed needs a card of this round's Cards");
    _openCardOneTime.Execute(card);
}

void MemoryRound::Press(const CardPtr& card) {
    // The card view filters found cards; one slipping through must not turn back the open card.
    if (card->IsFound.Value()) return;
    CardPtr opened;
    for (const CardPtr& c : _cards) {
        if (!c->IsFound.Value() && c->IsOpened.Value()) {
            opened = c;
            break;
        }
    }
    if (opened == card) return;

    card->IsOpened.Set(true);
    if (opened && opened->ID() == card->ID()) {
        _lastResolvedElementId = card->ID();
        SendEvent(Event::HideResolvedCards);
        _timers += _scheduler.Schedule(MemoryGameTimes::CardRotation, [this, card, opened] {
            card->IsFound.Set(true);
            opened->IsFound.Set(true);
            SendEvent(Event::ResolvedCardsHidden);
        });
        return;
    }
    if (!opened) return;  // the first card of a try is up

    SendEvent(Event::ShowClosingAnimation);
    _timers += _scheduler.Schedule(WrongPairWait, [this, card, opened] {
        opened->IsOpened.Set(false);
        card->IsOpened.Set(false);
        SendEvent(Event::ClosingAnimationShown);
    });
}

void MemoryRound::Preview() {
    for (const CardPtr& card : _cards) SetOpenedSilently(*card, true);
    _timers += _scheduler.Schedule(MemoryGameTimes::ShowingFirstTime, [this] {
        for (const CardPtr& card : _cards) SetOpenedSilently(*card, false);
        SendEvent(Event::CardsShown);
    });
}

void MemoryRound::SetOpenedSilently(Card& card, bool opened) {
    const bool audio = card.IsAudioEnabled;
    card.IsAudioEnabled = false;
    card.IsOpened.Set(opened);
    card.IsAudioEnabled = audio;
}

namespace {
constexpr auto StateNames = NamesUpTo<MemoryRound::State::Terminated>(
    "Created", "LevelLoading", "LevelSetup", "ShowingCards", "Playing", "ClosingOpenedCards", "HidingOpenedCards",
    "ShowingResults", "Completed", "Interrupted", "Terminated");
constexpr auto EventNames = NamesUpTo<MemoryRound::Event::ResolvedCardsHidden>(
    "Starting", "LevelLoaded", "LevelIsReady", "CardsShown", "ResultsFinished", "Interrupted", "DoTerminate",
    "AllCardsOpened", "ClosingAnimationShown", "ShowClosingAnimation", "HideResolvedCards", "ResolvedCardsHidden");
}  // namespace

std::string_view ToString(MemoryRound::State state) { return NameIn(StateNames, state); }
std::string_view ToString(MemoryRound::Event event) { return NameIn(EventNames, event); }

}  // namespace td
