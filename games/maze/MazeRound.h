#pragma once
// One maze played from loading to results. Its events come from the level loader, the finish area,
// the results popup and the exit button; the round itself moves on from Completed and Interrupted.
//
// On every transition: the "Transition FROM=.. TO=.. BY=.." line, then CurrentState changes (its
// subscribers run), and only then the destination's entry action. So subscribers see Completed (or
// Interrupted) before the same round moves on to Terminated.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/RoundStateMachine.h"
#include "engine/core/Math.h"
#include "engine/core/ObservableValue.h"

namespace td {

class MazeRound final : public std::enable_shared_from_this<MazeRound> {
public:
    enum class State : std::int32_t {
        Created = 0,
        LevelLoading = 1,
        LevelSetup = 2,
        Playing = 3,
        ShowingResults = 4,
        Completed = 5,
        Interrupted = 6,
        Terminated = 7,
    };

    enum class Event : std::int32_t {
        Starting = 0,
        LevelLoaded = 1,
        LevelIsReady = 2,
        FinishReached = 3,
        ResultsFinished = 4,
        Interrupted = 5,
        DoTerminate = 6,
    };

    static constexpr Vec3 InitialSpawnPos{500.0f, 0.0f, 0.0f};  // far outside the view until the level sets it

    explicit MazeRound(std::string id);
    MazeRound(const MazeRound&) = delete;
    MazeRound& operator=(const MazeRound&) = delete;

    // The maze level's asset address, e.g. "MazeLevel - Water Rect 3".
    const std::string& Id() const { return _id; }
    // Tells this round apart in the log.
    int Number() const { return _number; }

    ReadOnlyObservable<State> CurrentState() const { return _round.CurrentState(); }
    // True exactly while Playing: only then may the child leave through the exit button.
    ReadOnlyObservable<bool> CanInterrupt() const { return _round.CanInterrupt(); }

    // An event the current state does not accept is logged and ignored.
    void SendEvent(Event event);

    // Where the player character is placed; set by the level loader.
    ObservableValue<Vec3> PlayerSpawnPos{InitialSpawnPos};

private:
    std::string _id;
    int _number;
    RoundStateMachine<State, Event> _round{State::Created};
};

std::string_view ToString(MazeRound::State state);
std::string_view ToString(MazeRound::Event event);

using MazeRoundPtr = std::shared_ptr<MazeRound>;

}  // namespace td
