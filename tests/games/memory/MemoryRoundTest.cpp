/*
 * Checks one memory round: its state machine, the dealing of cards, and the timed play that drives
 * the machine. A table of accepted transitions is crossed with the resting states and the events,
 * so that a pair is either followed as written or refused with a logged error. The play tests
 * press cards on a virtual clock and stop just short of each deadline to pin the waits.
 * Subscribers record states and card flags in the order they are heard, because views depend on
 * that order as much as on the final values. Log captures are opened late where only the last
 * step's lines matter.
 */
#include "games/memory/MemoryRound.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/games/memory/MemoryTestSupport.h"

namespace td::testing {
namespace {

// Crossed with RestingStates below, 12 events by 10 entries. An event added to the machine must be
// added here too, or its refusals go unchecked.
constexpr Event AllEvents[] = {
    Event::Starting,          Event::LevelLoaded,         Event::LevelIsReady,          Event::CardsShown,
    Event::ResultsFinished,   Event::Interrupted,         Event::DoTerminate,           Event::AllCardsOpened,
    Event::ClosingAnimationShown, Event::ShowClosingAnimation, Event::HideResolvedCards, Event::ResolvedCardsHidden,
};

// A state the machine can stay in, with the events that lead there from Created. Interrupted and
// Completed have no entry, because the round passes straight through them to Terminated.
struct RestingState {
    const char* name;
    std::vector<Event> path;
};
// The paths send raw events, so no picture is loaded, no card is pressed and no time passes on the
// way.
const std::vector<RestingState> RestingStates = {
    {"Created", {}},
    {"LevelLoading", {Event::Starting}},
    {"LevelSetup", {Event::Starting, Event::LevelLoaded}},
    {"ShowingCards", {Event::Starting, Event::LevelLoaded, Event::LevelIsReady}},
    {"Playing", {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown}},
    {"ClosingOpenedCards",
     {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown, Event::ShowClosingAnimation}},
    {"HidingOpenedCards",
     {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown, Event::HideResolvedCards}},
    {"ShowingResults",
     {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown, Event::AllCardsOpened}},
    {"Terminated after results",
     {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown, Event::AllCardsOpened,
      Event::ResultsFinished}},
    {"Terminated after exit",
     {Event::Starting, Event::LevelLoaded, Event::LevelIsReady, Event::CardsShown, Event::Interrupted}},
};

// One accepted transition. The resting state and the states heard are kept apart because one event
// can pass through several: Interrupted from Playing is heard as Interrupted and then Terminated,
// and rests in Terminated.
struct Row {
    State from;
    Event event;
    State to;                 // where the machine rests
    std::vector<State> seen;  // what a subscriber of CurrentState hears, in order
};
// Written out, the rows the two sub-states inherit from Playing included. A sub-state taking its own
// state again changes no value, so its subscribers hear nothing.
const std::vector<Row> AcceptedRows = {
    {State::Created, Event::Starting, State::LevelLoading, {State::LevelLoading}},
    {State::LevelLoading, Event::LevelLoaded, State::LevelSetup, {State::LevelSetup}},
    {State::LevelLoading, Event::Interrupted, State::Terminated, {State::Interrupted, State::Terminated}},
    {State::LevelSetup, Event::LevelIsReady, State::ShowingCards, {State::ShowingCards}},
    {State::ShowingCards, Event::CardsShown, State::Playing, {State::Playing}},
    {State::Playing, Event::AllCardsOpened, State::ShowingResults, {State::ShowingResults}},
    {State::Playing, Event::Interrupted, State::Terminated, {State::Interrupted, State::Terminated}},
    {State::Playing, Event::ShowClosingAnimation, State::ClosingOpenedCards, {State::ClosingOpenedCards}},
    {State::Playing, Event::HideResolvedCards, State::HidingOpenedCards, {State::HidingOpenedCards}},
    {State::ClosingOpenedCards, Event::ClosingAnimationShown, State::Playing, {State::Playing}},
    {State::ClosingOpenedCards, Event::AllCardsOpened, State::ShowingResults, {State::ShowingResults}},
    {State::ClosingOpenedCards, Event::Interrupted, State::Terminated, {State::Interrupted, State::Terminated}},
    {State::ClosingOpenedCards, Event::ShowClosingAnimation, State::ClosingOpenedCards, {}},
    {State::ClosingOpenedCards, Event::HideResolvedCards, State::HidingOpenedCards, {State::HidingOpenedCards}},
    {State::HidingOpenedCards, Event::ResolvedCardsHidden, State::Playing, {State::Playing}},
    {State::HidingOpenedCards, Event::AllCardsOpened, State::ShowingResults, {State::ShowingResults}},
    {State::HidingOpenedCards, Event::Interrupted, State::Terminated, {State::Interrupted, State::Terminated}},
    {State::HidingOpenedCards, Event::ShowClosingAnimation, State::ClosingOpenedCards, {State::ClosingOpenedCards}},
    {State::HidingOpenedCards, Event::HideResolvedCards, State::HidingOpenedCards, {}},
    {State::ShowingResults, Event::ResultsFinished, State::Terminated, {State::Completed, State::Terminated}},
};

// Null means the table has no such row, which the test below reads as a pair the machine must
// refuse.
const Row* FindRow(State from, Event event) {
    for (const Row& row : AcceptedRows)
        if (row.from == from && row.event == event) return &row;
    return nullptr;
}

TEST(MemoryRoundTest, EveryStateAndEventPairFollowsTheTableAndEveryOtherPairIsRefusedWithItsNames) {
    for (const RestingState& rest : RestingStates) {
        for (Event event : AllEvents) {
            // A new round for each pair, since the event under test may have moved the previous
            // one.
            RoundRig rig;
            for (Event step : rest.path) rig.Round->SendEvent(step);
            // Read from the round, not from the entry's name: both Terminated entries share one
            // state.
            const State from = rig.Round->CurrentState().Value();
            SCOPED_TRACE(fmt::format("{} + {}", rest.name, ToString(event)));

            std::vector<State> seen;
            // Subscribed after the path has been walked, and without the replayed current value,
            // so only the tested event's changes are recorded.
            auto watch =
                rig.Round->CurrentState().AsObservable().Skip(1).Subscribe([&](State s) { seen.push_back(s); });
            // Opened after the path, so that its transition lines do not mix with those of the
            // tested event.
            LogCapture log;
            EXPECT_NO_THROW(rig.Round->SendEvent(event));

            // This case has to come before the table lookup: the pair has no row, so the last
            // branch would expect a refusal.
            if (from == State::LevelLoading && event == Event::LevelIsReady) {
                // Held for LevelSetup instead of being refused; covered on its own below.
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(log.Count(LogLevel::Error), 0u);
            } else if (const Row* row = FindRow(from, event)) {
                // A sub-state re-entering itself is heard by nobody, just like a refusal; the
                // error count of zero below is what tells the two apart.
                EXPECT_EQ(seen, row->seen);
                EXPECT_EQ(rig.Round->CurrentState().Value(), row->to);
                EXPECT_EQ(log.Count(LogLevel::Error), 0u);
            } else {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(rig.Round->CurrentState().Value(), from);
                const std::string refused =
                    fmt::format("State machine error, state={}, trigger={}", ToString(from), ToString(event));
                // The refusal must be the only line logged, for example "State machine error,
                // state=Created, trigger=CardsShown".
                EXPECT_EQ(log.Lines(), std::vector<std::string>{refused});
            }
        }
    }
}

TEST(MemoryRoundTest, DealingTakesDistinctIdsEachExactlyTwice) {
    struct Case {
        MemoryGameSize size;
        int idCount;
        size_t distinct;
    };
    // The distinct count is half the size. The last case is the tight one: 20 cards need 10 ids
    // and the set has exactly 10, so each one is used.
    const Case cases[] = {
        {MemoryGameSize::Size4, 12, 2}, {MemoryGameSize::Size12, 12, 6}, {MemoryGameSize::Size20, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.size));
        RoundRig rig(c.size, c.idCount);
        ASSERT_EQ(rig.Round->Cards().size(), static_cast<size_t>(c.size));
        EXPECT_EQ(rig.Round->GameSize(), c.size);
        std::map<std::string, int> counts;
        const auto known = Ids("farm_", c.idCount);
        for (const CardPtr& card : rig.Round->Cards()) {
            ++counts[card->ID()];
            EXPECT_NE(std::find(known.begin(), known.end(), card->ID()), known.end());
            EXPECT_FALSE(card->IsOpened.Value());
            EXPECT_FALSE(card->IsFound.Value());
            EXPECT_TRUE(card->IsAudioEnabled);
        }
        EXPECT_EQ(counts.size(), c.distinct);
        // Together with the distinct count, this proves the cards are pairs: 6 ids at 2 cards each
        // fill a board of 12.
        for (const auto& [id, count] : counts) EXPECT_EQ(count, 2) << id;
    }
}

TEST(MemoryRoundTest, DealingVariesTheIdsAndPlacesFromBoardToBoard) {
    FrameScheduler clock;
    // One random serves all the boards and moves on between them. Seeding it anew inside the loop
    // would deal the same board twenty times.
    Random rng(7);
    std::set<std::vector<std::string>> boards;
    for (int i = 0; i < 20; ++i) {
        MemoryRound round(Ids("farm_", 12), MemoryGameSize::Size4, clock, rng);
        std::vector<std::string> ids;
        // Ids are kept in board order, so the same two pairs in other places count as a different
        // board.
        for (const CardPtr& card : round.Cards()) ids.push_back(card->ID());
        boards.insert(ids);
    }
    EXPECT_GT(boards.size(), 10u);  // a dealing that ignores the random would give one board
}

TEST(MemoryRoundTest, ASetWithFewerIdsThanPairsCannotMakeARound) {
    FrameScheduler clock;
    Random rng(1);
    // Twenty cards need 10 pairs and only 9 ids are offered, so the constructor throws instead of
    // dealing an id a third time.
    EXPECT_THROW(MemoryRound(Ids("farm_", 9), MemoryGameSize::Size20, clock, rng), ArgumentOutOfRangeException);
}

TEST(MemoryRoundTest, ABoardWithoutCardsNeverLeavesLevelLoading) {
    FrameScheduler clock;
    Random rng(1);
    // Size zero asks for no pairs, so construction succeeds and the board is simply empty.
    MemoryRound round(Ids("farm_", 12), static_cast<MemoryGameSize>(0), clock, rng);
    round.SendEvent(Event::Starting);
    clock.Advance(10.0);
    EXPECT_TRUE(round.Cards().empty());
    // With no cards, "every picture is loaded" would hold trivially; the round must not take that
    // as a reason to move on.
    EXPECT_EQ(round.CurrentState().Value(), State::LevelLoading);
}

TEST(MemoryRoundTest, LevelLoadedIsSentOnceWhenTheLastPictureIsIn) {
    RoundRig rig(MemoryGameSize::Size6);
    rig.Round->SendEvent(Event::Starting);
    const auto& cards = rig.Round->Cards();
    // Loads all pictures but the last. Writing i + 1 on the left avoids subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 1 < cards.size(); ++i) cards[i]->IsContentLoaded.Set(true);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::LevelLoading);
    // Open while the last picture arrives and afterwards: a second LevelLoaded would be refused in
    // LevelSetup and show up as an error.
    LogCapture log;
    cards.back()->IsContentLoaded.Set(true);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::LevelSetup);
    // Flickering pictures afterwards send nothing more.
    cards.front()->IsContentLoaded.Set(false);
    // All pictures are in once more, the same condition that sent LevelLoaded the first time.
    cards.front()->IsContentLoaded.Set(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::LevelSetup);
}

TEST(MemoryRoundTest, LevelIsReadyBeforeThePicturesAreInIsHeldUntilLevelSetup) {
    RoundRig rig;
    rig.Round->SendEvent(Event::Starting);
    std::vector<State> seen;
    auto watch = rig.Round->CurrentState().AsObservable().Skip(1).Subscribe([&](State s) { seen.push_back(s); });
    LogCapture log;
    rig.Round->SendEvent(Event::LevelIsReady);
    // The early event neither moves the round nor logs an error; it waits.
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::LevelLoading);
    rig.LoadAllPictures();
    // Loading the pictures reaches LevelSetup, where the held event is applied at once, so
    // ShowingCards follows without a second LevelIsReady.
    EXPECT_EQ(seen, (std::vector<State>{State::LevelSetup, State::ShowingCards}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(MemoryRoundTest, PreviewShowsEveryCardSilentlyForThreeSecondsThenPlays) {
    RoundRig rig(MemoryGameSize::Size6);
    rig.Round->SendEvent(Event::Starting);
    rig.LoadAllPictures();
    const auto& cards = rig.Round->Cards();
    cards[1]->IsAudioEnabled = false;  // a card's own flag survives the preview
    std::vector<std::string> heard;
    std::vector<Subscription> watches;
    for (size_t i = 0; i < cards.size(); ++i) {
        // The index is captured by value because the callback runs long after the loop has ended;
        // the rest by reference, since it outlives the callbacks' use.
        watches.push_back(cards[i]->IsOpened.AsObservable().Skip(1).Subscribe([&, i](bool opened) {
            // "a" marks a turn heard with its sound on.
            heard.push_back(fmt::format("{}{}{}", i, opened ? "+" : "-", cards[i]->IsAudioEnabled ? "a" : ""));
        }));
    }
    rig.Round->SendEvent(Event::LevelIsReady);
    // No entry ends in "a", so each card's sound was already off when its turn was heard, not
    // switched off afterwards.
    const std::vector<std::string> opened = {"0+", "1+", "2+", "3+", "4+", "5+"};
    EXPECT_EQ(heard, opened);
    // Stops a hundredth of a second early to show the preview is not cut short; the next step
    // completes it.
    rig.Clock.Advance(MemoryGameTimes::ShowingFirstTime - 0.01);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::ShowingCards);
    rig.Clock.Advance(0.01);
    std::vector<std::string> all = opened;
    for (const char* closed : {"0-", "1-", "2-", "3-", "4-", "5-"}) all.push_back(closed);
    EXPECT_EQ(heard, all);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::Playing);
    // The sound flags are back to what they were before the preview: on for all cards but card 1,
    // which was muted by hand.
    for (size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i]->IsAudioEnabled, i != 1) << i;
}

// A playing board of four cards with a subscriber's record of states.
class MemoryPlayTest : public ::testing::Test {
protected:
    // Plays up to Playing before the recording starts, so the states seen begin with the test's
    // own presses. A failed assertion here keeps the test body from running. The cards a1 and a2
    // share one id, b1 and b2 the other.
    void SetUp() override {
        rig.PlayUntilPlaying();
        ASSERT_EQ(rig.Round->CurrentState().Value(), State::Playing);
        std::tie(a1, a2) = rig.Pair(0);
        std::tie(b1, b2) = rig.Pair(1);
        watch = rig.Round->CurrentState().AsObservable().Skip(1).Subscribe([this](State s) { seen.push_back(s); });
    }
    void Press(const CardPtr& card) { rig.Round->CardPressed(card); }

    RoundRig rig;
    CardPtr a1, a2, b1, b2;
    std::vector<State> seen;
    // Declared last so that it is destroyed first, before the vector its callback fills and the
    // round it watches.
    Subscription watch;
};

TEST_F(MemoryPlayTest, AMatchNamesThePairBeforeHidingAndMarksBothFoundOneSecondLaterPressedFirst) {
    std::vector<std::string> spoken;
    // Reads the id inside the callback, which proves it is set before the state changes. A speaker
    // reacting to HidingOpenedCards would otherwise name the previous pair.
    auto speaker = rig.Round->CurrentState().Subscribe([&](State s) {
        if (s == State::HidingOpenedCards) spoken.push_back(rig.Round->LastResolvedElementId());
    });
    std::vector<std::string> found;
    auto f1 = a1->IsFound.AsObservable().Skip(1).Subscribe([&](bool) { found.push_back("first"); });
    auto f2 = a2->IsFound.AsObservable().Skip(1).Subscribe([&](bool) { found.push_back("second"); });

    Press(a1);
    EXPECT_TRUE(a1->IsOpened.Value());
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::Playing);
    Press(a2);
    EXPECT_EQ(spoken, std::vector<std::string>{a1->ID()});
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::HidingOpenedCards);
    // The state changes at the second press, but the cards are not marked found until the wait is
    // over.
    rig.Clock.Advance(MemoryGameTimes::CardRotation - 0.01);
    EXPECT_FALSE(a1->IsFound.Value());
    rig.Clock.Advance(0.01);
    EXPECT_EQ(found, (std::vector<std::string>{"second", "first"}));  // the pressed card, a2, first
    // Found cards stay face up; being found does not turn them back.
    EXPECT_TRUE(a1->IsOpened.Value() && a2->IsOpened.Value());
    EXPECT_EQ(seen, (std::vector<State>{State::HidingOpenedCards, State::Playing}));
}

TEST_F(MemoryPlayTest, AWrongPairTurnsBackAfterPointSevenSecondsEarlierCardFirst) {
    std::vector<std::string> closed;
    // Only closing is recorded, because the press that opens the card is heard by the same
    // subscriber.
    auto c1 = a1->IsOpened.AsObservable().Skip(1).Subscribe([&](bool o) { if (!o) closed.push_back("earlier"); });
    auto c2 = b1->IsOpened.AsObservable().Skip(1).Subscribe([&](bool o) { if (!o) closed.push_back("pressed"); });
    Press(a1);
    Press(b1);
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::ClosingOpenedCards);
    // Just short of the 0.7 seconds, so nothing may have turned back yet.
    rig.Clock.Advance(0.69);
    EXPECT_TRUE(closed.empty());
    rig.Clock.Advance(0.01);
    EXPECT_EQ(closed, (std::vector<std::string>{"earlier", "pressed"}));
    EXPECT_FALSE(a1->IsFound.Value() || b1->IsFound.Value());
    EXPECT_EQ(seen, (std::vector<State>{State::ClosingOpenedCards, State::Playing}));
}

TEST(MemoryRoundTest, AThirdCardDuringEitherWaitIsIgnoredNotQueued) {
    struct Case {
        const char* name;
        bool match;
        double wait;
    };
    const Case cases[] = {{"match", true, MemoryGameTimes::CardRotation}, {"wrong pair", false, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundRig local;
        local.PlayUntilPlaying();
        auto [x1, x2] = local.Pair(0);
        auto [y1, y2] = local.Pair(1);
        local.Round->CardPressed(x1);
        local.Round->CardPressed(c.match ? x2 : y1);
        // After a match the third card comes from the other pair. After the wrong pair x1 and y1
        // it is y2, the partner of a card still face up, which would make a match if the press
        // were taken.
        const CardPtr third = c.match ? y1 : y2;
        local.Round->CardPressed(third);
        EXPECT_FALSE(third->IsOpened.Value());
        // The extra half second goes past the wait, so a press that had been queued would show
        // itself here.
        local.Clock.Advance(c.wait + 0.5);
        EXPECT_FALSE(third->IsOpened.Value());
        EXPECT_EQ(local.Round->CurrentState().Value(), State::Playing);
    }
}

TEST_F(MemoryPlayTest, PressingTheFaceUpCardAgainChangesNothing) {
    Press(a1);
    LogCapture log;
    // The card has the same id as itself, so comparing ids alone would take this second press for
    // a match.
    Press(a1);
    // Longer than both the matching and the wrong-pair wait, so a timer started by the second
    // press would have fired.
    rig.Clock.Advance(2.0);
    EXPECT_TRUE(a1->IsOpened.Value());
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MemoryPlayTest, CanInterruptIsFalseInTheSubStatesWhileTheyStillCountAsPlaying) {
    std::vector<std::tuple<State, bool, bool>> heard;
    // No Skip here: the first entry expected below is the current Playing, replayed on
    // subscribing. Both values are read inside the callback, so they must already agree with the
    // new state when it is heard.
    auto probe = rig.Round->CurrentState().Subscribe([&](State s) {
        heard.emplace_back(s, rig.Round->CanInterrupt().Value(), rig.Round->IsInState(State::Playing));
    });
    Press(a1);
    Press(b1);
    // Lets the wrong pair turn back; without this the next two presses would be ignored.
    rig.Clock.Advance(0.7);
    Press(a1);
    Press(a2);
    // The list ends in HidingOpenedCards because the clock is not advanced after the second pair.
    const std::vector<std::tuple<State, bool, bool>> expected = {
        {State::Playing, true, true},
        {State::ClosingOpenedCards, false, true},
        {State::Playing, true, true},
        {State::HidingOpenedCards, false, true},
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(MemoryPlayTest, TheLastPairPassesThroughPlayingAndRestsInShowingResults) {
    Press(a1);
    Press(a2);
    // Ends the first pair's hiding, so that the round is in Playing and takes the next presses.
    rig.Clock.Advance(1.0);
    Press(b2);
    Press(b1);
    // Drops the states of the first pair and of the last two presses, leaving only what the final
    // wait brings.
    seen.clear();
    LogCapture log;
    rig.Clock.Advance(1.0);
    // The end of the wait first returns the round to Playing, and only then is AllCardsOpened
    // sent. The log line checked below names Playing as the state it left.
    EXPECT_EQ(seen, (std::vector<State>{State::Playing, State::ShowingResults}));
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::ShowingResults);
    EXPECT_EQ(rig.Round->LastResolvedElementId(), b1->ID());
    EXPECT_TRUE(log.Contains("Transition FROM=Playing TO=ShowingResults BY=AllCardsOpened"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(MemoryPlayTest, InterruptedWhileHidingEndsTheRoundAndTheLateTimerIsRefused) {
    Press(a1);
    Press(a2);
    // The machine itself accepts this in a sub-state through the row inherited from Playing, even
    // though CanInterrupt is false there.
    rig.Round->SendEvent(Event::Interrupted);
    EXPECT_EQ(seen, (std::vector<State>{State::HidingOpenedCards, State::Interrupted, State::Terminated}));
    LogCapture log;
    // Interrupting does not cancel the running wait. Its timer still marks both cards found, and
    // the event it then sends is refused because the round is already Terminated.
    rig.Clock.Advance(1.0);
    EXPECT_TRUE(a1->IsFound.Value() && a2->IsFound.Value());
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"State machine error, state=Terminated, trigger=ResolvedCardsHidden"});
    EXPECT_EQ(rig.Round->CurrentState().Value(), State::Terminated);
}

TEST(MemoryRoundLogTest, StatesAndTransitionsAreLoggedBeforeSubscribersAndEntryActions) {
    // Opened before the rig, since creating the round already logs its Created state.
    LogCapture log;
    RoundRig rig;
    // Taken from the round, so the expected lines hold whatever number it was given.
    const int n = rig.Round->Number();
    rig.Round->SendEvent(Event::Starting);
    rig.Round->SendEvent(Event::LevelLoaded);
    rig.Round->SendEvent(Event::LevelIsReady);
    rig.Round->SendEvent(Event::CardsShown);
    // Writes to the same log as the round, which puts the subscriber's turn in order among the
    // round's own lines.
    auto watch = rig.Round->CurrentState().AsObservable().Skip(1).Subscribe(
        [](State s) { Log::Info(fmt::format("subscriber saw {}", ToString(s))); });
    rig.Round->SendEvent(Event::Interrupted);
    // For each change the transition is logged first, then the new state, then subscribers hear
    // it. Entry actions come last: the DoTerminate that leaves Interrupted appears only after the
    // subscriber has seen Interrupted.
    const std::vector<std::string> expected = {
        fmt::format("MEMORY ROUND '{}' STATE=Created", n),
        "Transition FROM=Created TO=LevelLoading BY=Starting",
        fmt::format("MEMORY ROUND '{}' STATE=LevelLoading", n),
        "Transition FROM=LevelLoading TO=LevelSetup BY=LevelLoaded",
        fmt::format("MEMORY ROUND '{}' STATE=LevelSetup", n),
        "Transition FROM=LevelSetup TO=ShowingCards BY=LevelIsReady",
        fmt::format("MEMORY ROUND '{}' STATE=ShowingCards", n),
        "Transition FROM=ShowingCards TO=Playing BY=CardsShown",
        fmt::format("MEMORY ROUND '{}' STATE=Playing", n),
        "Transition FROM=Playing TO=Interrupted BY=Interrupted",
        fmt::format("MEMORY ROUND '{}' STATE=Interrupted", n),
        "subscriber saw Interrupted",
        "Transition FROM=Interrupted TO=Terminated BY=DoTerminate",
        fmt::format("MEMORY ROUND '{}' STATE=Terminated", n),
        "subscriber saw Terminated",
    };
    EXPECT_EQ(log.Lines(), expected);
}

}  // namespace
}  // namespace td::testing
