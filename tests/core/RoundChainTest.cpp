/*
 * Checks how RoundChain links rounds, using a toy game whose Start makes a round and has the chain
 * watch it. Completion calls Start again, so one state change can add a round; interruption only
 * raises a counter.
 */
#include "core/RoundChain.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ObservableValue.h"

namespace td::testing {
namespace {

struct ToyRound {
    enum class State { Playing, Completed, Interrupted, Terminated };
    ReadOnlyObservable<State> CurrentState() const { return state.AsReadOnly(); }
    ObservableValue<State> state{State::Playing};
};

// A game that plays round after round, as the mini-games do.
struct ToyGame {
    void Start() {
        auto round = std::make_shared<ToyRound>();
        // The game owns the round here. The chain must not keep it alive, or the dropped round in
        // the second test would never be forgotten.
        rounds.push_back(round);
        chain.Watch(round, [this] { Start(); }, [this] { ++interruptions; });
    }
    std::vector<std::shared_ptr<ToyRound>> rounds;
    int interruptions = 0;
    RoundChain<ToyRound> chain;
};

using State = ToyRound::State;

TEST(RoundChainTest, ACompletedRoundStartsTheNextOnceAndAnInterruptedOneEndsTheChain) {
    ToyGame game;
    game.Start();

    // The next round is created inside this call, through the completion callback.
    game.rounds[0]->state.Set(State::Completed);
    game.rounds[0]->state.Set(State::Terminated);
    game.rounds[0]->state.Set(State::Completed);  // a stray repeat is not a second completion
    ASSERT_EQ(game.rounds.size(), 2u);

    game.rounds[1]->state.Set(State::Interrupted);
    game.rounds[1]->state.Set(State::Playing);
    game.rounds[1]->state.Set(State::Interrupted);
    EXPECT_EQ(game.interruptions, 1);
    EXPECT_EQ(game.rounds.size(), 2u);
}

TEST(RoundChainTest, TerminatedAndDroppedRoundsAreForgottenWhenTheNextIsWatched) {
    ToyGame game;
    game.Start();
    game.Start();
    game.Start();
    ASSERT_EQ(game.chain.Watched(), 3u);

    // One round ends by its state and another by losing its owner. Neither is cleared away until
    // the next Watch, which takes the count from three to two.
    game.rounds[0]->state.Set(State::Terminated);
    game.rounds[1].reset();
    game.Start();

    EXPECT_EQ(game.chain.Watched(), 2u) << "the third and the new round stay watched";
    game.rounds[2]->state.Set(State::Completed);
    // Four slots existed, counting the emptied one, and the completion adds a fifth.
    EXPECT_EQ(game.rounds.size(), 5u) << "a round still watched keeps chaining";
}

}  // namespace
}  // namespace td::testing
