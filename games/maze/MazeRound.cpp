#include "games/maze/MazeRound.h"

#include "engine/core/Log.h"

namespace td {

namespace {
int g_nextRoundNumber = 1;  // frame thread only
}  // namespace

MazeRound::MazeRound(std::string id) : _id(std::move(id)), _number(g_nextRoundNumber++) {
    using S = State;
    using E = Event;
    _sm.Permit({
        // from             event                to
        {S::Created,        E::Starting,         S::LevelLoading},
        {S::LevelLoading,   E::LevelLoaded,      S::LevelSetup},
        {S::LevelSetup,     E::LevelIsReady,     S::Playing},
        {S::Playing,        E::FinishReached,    S::ShowingResults},
        {S::Playing,        E::Interrupted,      S::Interrupted},
        {S::ShowingResults, E::ResultsFinished,  S::Completed},
        {S::Completed,      E::DoTerminate,      S::Terminated},
        {S::Interrupted,    E::DoTerminate,      S::Terminated},
    });
    _sm.OnEntry(S::Completed, [this] { _sm.Fire(E::DoTerminate); });
    _sm.OnEntry(S::Interrupted, [this] { _sm.Fire(E::DoTerminate); });
    _sm.OnTransitioned([this](const Machine::Transition& t) {
        Log::Info("Transition FROM={0} TO={1} BY={2}", ToString(t.Source), ToString(t.Destination),
                  ToString(t.Trigger));
        _currentState.Set(t.Destination);
    });

    // Subscribed first, so the log line and CanInterrupt are current before anyone else hears of a state.
    _stateLog = _currentState.Subscribe([this](State state) {
        Log::Info("ROUND '{0}' STATE={1}", _number, ToString(state));
        _canInterrupt.Set(state == State::Playing);
    });
}

void MazeRound::SendEvent(Event event) {
    // A subscriber may drop the last owner of this round while it is still moving (the game empties
    // CurrentRound on Completed); keep it alive until the event is fully handled.
    auto keepAlive = weak_from_this().lock();
    _sm.Fire(event);
}

std::string_view ToString(MazeRound::State state) {
    using S = MazeRound::State;
    switch (state) {
        case S::Created: return "Created";
        case S::LevelLoading: return "LevelLoading";
        case S::LevelSetup: return "LevelSetup";
        case S::Playing: return "Playing";
        case S::ShowingResults: return "ShowingResults";
        case S::Completed: return "Completed";
        case S::Interrupted: return "Interrupted";
        case S::Terminated: return "Terminated";
    }
    return "?";
}

std::string_view ToString(MazeRound::Event event) {
    using E = MazeRound::Event;
    switch (event) {
        case E::Starting: return "Starting";
        case E::LevelLoaded: return "LevelLoaded";
        case E::LevelIsReady: return "LevelIsReady";
        case E::FinishReached: return "FinishReached";
        case E::ResultsFinished: return "ResultsFinished";
        case E::Interrupted: return "Interrupted";
        case E::DoTerminate: return "DoTerminate";
    }
    return "?";
}

}  // namespace td
