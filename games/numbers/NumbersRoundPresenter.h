#pragma once
// The play of the numbers game: boxes of one animal fall onto shelves, the child opens them while the
// voice counts, then presses how many there are. This is the logic of the round's scene component; the
// scene supplies the shelves, the keyboard, the box factory and an INumbersRoundView.
//
// Machine, complete (any other pair is refused and logged):
//   Offline            --Started-->               SpawnParachutes     task, spawn
//   SpawnParachutes    --AllLanded-->             WaitAllOpened
//   WaitAllOpened      --AllOpened-->             WaitCorrectNumber   keys pulse on leaving WaitAllOpened
//   WaitCorrectNumber  --CorrectPressed-->        RoundCompletedDemo  count + compliment, board cleared
//   WaitCorrectNumber  --IncorrectPressed-->      IncorrectAnswer     wrong sound, back at once
//   IncorrectAnswer    --IncorrectPressed-->      WaitCorrectNumber   wait for one number
//   RoundCompletedDemo --CompletedDemoFinished--> SpawnParachutes     task, spawn (1 s after the answer)
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/ElementSets.h"
#include "content/GameElementProviders.h"
#include "core/ISpeechService.h"
#include "core/RoundStateMachine.h"
#include "engine/core/Math.h"
#include "engine/core/Observable.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "games/numbers/Keyboard.h"
#include "games/numbers/NumbersGame.h"
#include "games/numbers/Parachute.h"

namespace td {

// A landing place; SpawnPos is where a box comes to rest (world position).
struct Shelf {
    Vec3 SpawnPos;
};

struct NumbersRoundSettings {
    float TabletCameraSize = 9.0f;  // width over height up to 1.4
    float PhoneCameraSize = 7.0f;   // wider screens
    float TimeForSpawnSecs = 3.0f;  // shared out over all shelves
};

// The round screen's own scene pieces.
class INumbersRoundView {
public:
    virtual ~INumbersRoundView() = default;
    virtual float CameraRatio() const = 0;  // width over height
    virtual void SetCameraOrthographicSize(float size) = 0;
    virtual void PlayWrongSound() = 0;
};

class NumbersRoundPresenter final {
public:
    enum class State : std::int32_t {
        Offline = 0,
        SpawnParachutes = 1,
        WaitAllOpened = 2,
        WaitCorrectNumber = 3,
        RoundCompletedDemo = 4,
        IncorrectAnswer = 5,
    };
    enum class Trigger : std::int32_t {
        Started = 0,
        AllLanded = 1,
        AllOpened = 2,
        CorrectPressed = 3,
        IncorrectPressed = 4,
        CompletedDemoFinished = 5,
    };

    // The animal sets boxes draw from; digits and shapes never appear.
    static constexpr std::string_view AnimalSetIds[] = {ElementSets::Farm, ElementSets::Africa, ElementSets::Dinosaurs};
    static constexpr float FallHeight = 17.0f;
    static constexpr double ComplimentDelaySecs = 0.2;
    static constexpr double CompletedDemoSecs = 1.0;

    struct Dependencies {
        FrameScheduler& Scheduler;
        IRandom& Random;
        ISpeechService& Speech;
        NumbersGame& Game;
        const IGameElementSetProvider& SetProvider;
        ParachuteFactory MakeParachute;
        // Speaks a random kid compliment; called 0.2 s after the count has been spoken.
        std::function<void()> SpeakCompliment;
        INumbersRoundView& View;
        Keyboard& Keys;
        std::vector<Shelf> Shelves;
        NumbersRoundSettings Settings{};
        // Says the game's task; called as each set of boxes starts to fall, before any count of it.
        std::function<void()> SpeakTask = {};
    };

    // Injection: sets the camera, takes in the catalog's animal sets, builds the machine in Offline and
    // starts it on each execution of the game's Run.
    explicit NumbersRoundPresenter(Dependencies deps);
    NumbersRoundPresenter(const NumbersRoundPresenter&) = delete;
    NumbersRoundPresenter& operator=(const NumbersRoundPresenter&) = delete;
    ~NumbersRoundPresenter();

    State CurrentState() const { return _round.Table().State(); }
    // The boxes of the current spawn, in the order they were put on shelves.
    const std::vector<ParachutePtr>& SpawnedItems() const { return _spawnedItems; }
    // The shelf index of each spawned box, in the same order.
    const std::vector<size_t>& SpawnedShelves() const { return _spawnedShelves; }
    const std::map<std::string, std::vector<std::string>>& Sets() const { return _sets; }
    std::int32_t SpeechCounter() const { return _speechCounter; }

    // The close button.
    void Close() { _game.Stop(); }
    // Removes the boxes of the current spawn; the list stays until the next spawn replaces it.
    void ClearBoard();

private:
    using Machine = RoundStateMachine<State, Trigger>::Machine;
    // One spawn's one-shot counters; a fresh one per spawn, so stray boxes of an old one count nowhere.
    struct SpawnCounters {
        size_t LandingsLeft = 0;
        size_t OpeningsLeft = 0;
    };

    void Spawn();
    void PutBox(size_t shelfIndex, const std::string& setId, const std::string& elementId,
                const std::shared_ptr<SpawnCounters>& counters);
    void WaitForNumber();
    void OnWrongAnswer();
    void OnRoundCompleted();

    FrameScheduler& _scheduler;
    IRandom& _random;
    ISpeechService& _speech;
    NumbersGame& _game;
    ParachuteFactory _makeParachute;
    std::function<void()> _speakCompliment;
    std::function<void()> _speakTask;
    INumbersRoundView& _view;
    Keyboard& _keyboard;
    std::vector<Shelf> _shelves;
    NumbersRoundSettings _settings;

    std::map<std::string, std::vector<std::string>> _sets;
    std::vector<ParachutePtr> _spawnedItems;
    std::vector<size_t> _spawnedShelves;
    std::int32_t _speechCounter = 1;

    Subscriptions _spawnTimers;
    Subscriptions _boxWatches;
    Subscription _answer;
    Subscriptions _demo;  // count, compliment and the 1 s demo timer of the last completion
    Subscriptions _life;  // catalog and Run
    RoundStateMachine<State, Trigger> _round{State::Offline};
    Machine& _sm = _round.Table();  // the table, for the round's own actions
};

std::string_view ToString(NumbersRoundPresenter::State state);
std::string_view ToString(NumbersRoundPresenter::Trigger trigger);

}  // namespace td
