#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/common/GameSignalBus.h"
#include "engine/core/Random.h"
#include "games/maze/MazeGame.h"

namespace td::testing {

using State = MazeRound::State;
using Event = MazeRound::Event;

// The events that bring a fresh round to rest in each state it can rest in.
inline const std::vector<Event> ToLevelLoading = {Event::Starting};
inline const std::vector<Event> ToLevelSetup = {Event::Starting, Event::LevelLoaded};
inline const std::vector<Event> ToPlaying = {Event::Starting, Event::LevelLoaded, Event::LevelIsReady};
inline const std::vector<Event> ToShowingResults = {Event::Starting, Event::LevelLoaded, Event::LevelIsReady,
                                                    Event::FinishReached};
inline const std::vector<Event> ToTerminatedByResults = {Event::Starting, Event::LevelLoaded, Event::LevelIsReady,
                                                         Event::FinishReached, Event::ResultsFinished};
inline const std::vector<Event> ToTerminatedByExit = {Event::Starting, Event::LevelLoaded, Event::LevelIsReady,
                                                      Event::Interrupted};

inline void Send(MazeRound& round, const std::vector<Event>& events) {
    for (Event event : events) round.SendEvent(event);
}

// Events a started round needs to be playing (the game already sent Starting).
inline void PlayUntilPlaying(MazeRound& round) {
    round.SendEvent(Event::LevelLoaded);
    round.SendEvent(Event::LevelIsReady);
}

// A maze game over a declared bus, seeded random and a factory that keeps every round it made.
struct MazeGameRig {
    DeclaredSignalBus Bus;
    Random Rng{20240607};
    std::vector<MazeRoundPtr> Made;
    MazeGame Game{[this](std::string id) {
                      auto round = std::make_shared<MazeRound>(std::move(id));
                      Made.push_back(round);
                      return round;
                  },
                  Bus, Rng};

    MazeRoundPtr Current() const { return Game.CurrentRound().Value(); }
    // From the game's start to the end of the results of the current maze.
    void FinishCurrentMaze() {
        MazeRoundPtr round = Current();
        PlayUntilPlaying(*round);
        round->SendEvent(Event::FinishReached);
        round->SendEvent(Event::ResultsFinished);
    }
};

}  // namespace td::testing
