#pragma once
// How a mini-game chains its rounds: it watches each round it starts and hears that round's first
// Completed and first Interrupted once each. Rounds that have terminated or are gone are forgotten
// when the next one is watched.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Observable.h"

namespace td {

// TRound has a State enum with Completed, Interrupted and Terminated, and CurrentState().
template <class TRound>
class RoundChain {
public:
    using State = typename TRound::State;

    // The callbacks run inside the round's state notification; either may start the next round.
    void Watch(const std::shared_ptr<TRound>& round, std::function<void()> completed,
               std::function<void()> interrupted) {
        ForgetFinishedRounds();
        struct Seen {
            bool Completed = false;
            bool Interrupted = false;
        };
        auto seen = std::make_shared<Seen>();
        // The subscription lives in _watches, so the owner of this chain outlives it.
        auto states = round->CurrentState().Subscribe(
            [seen, completed = std::move(completed), interrupted = std::move(interrupted)](State state) {
                if (state == State::Completed && !seen->Completed) {
                    seen->Completed = true;
                    completed();
                } else if (state == State::Interrupted && !seen->Interrupted) {
                    seen->Interrupted = true;
                    interrupted();
                }
            });
        _watches.push_back(RoundWatch{round, std::move(states)});
    }

    // Rounds still watched: alive and not yet terminated when the last one was watched.
    size_t Watched() const { return _watches.size(); }

private:
    struct RoundWatch {
        std::weak_ptr<TRound> Round;
        Subscription States;
    };

    void ForgetFinishedRounds() {
        std::erase_if(_watches, [](const RoundWatch& watch) {
            auto round = watch.Round.lock();
            return !round || round->CurrentState().Value() == State::Terminated;
        });
    }

    std::vector<RoundWatch> _watches;
};

}  // namespace td
