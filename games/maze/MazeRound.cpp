#include "games/maze/MazeRound.h"

namespace td {

namespace {
int g_nextRoundNumber = 1;  // frame thread only
}  // namespace

MazeRound::MazeRound(std::string id) : _id(std::move(id)), _number(g_nextRoundNumber++) {
    using S = State;
    using E = Event;
    auto& sm = _round.Table();
    sm.Permit({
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
    _round.PassThrough({S::Completed, S::Interrupted}, E::DoTerminate);
    _round.PublishTransitions();
    _round.TraceStates("ROUND", _number, S::Playing);
}

void MazeRound::SendEvent(Event event) {
    // A subscriber may drop the last owner of this round while it is still moving (the game empties
    // CurrentRound on Completed); keep it alive until the event is fully handled.
    auto keepAlive = weak_from_this().lock();
    _round.Table().Fire(event);
}

namespace {
constexpr auto StateNames = NamesUpTo<MazeRound::State::Terminated>(
    "Created", "LevelLoading", "LevelSetup", "Playing", "ShowingResults", "Completed", "Interrupted", "Terminated");
constexpr auto EventNames = NamesUpTo<MazeRound::Event::DoTerminate>(
    "Starting", "LevelLoaded", "LevelIsReady", "FinishReached", "ResultsFinished", "Interrupted", "DoTerminate");
}  // namespace

std::string_view ToString(MazeRound::State state) { return NameIn(StateNames, state); }
std::string_view ToString(MazeRound::Event event) { return NameIn(EventNames, event); }

}  // namespace td
