/*
 * Runs board after board as a state machine whose entry and exit actions do the work. A spawn
 * picks one animal and some shelves and sets timers; each timer puts down a box and watches its
 * state. Counters shared by one spawn's boxes turn landings and openings into triggers, then a key
 * press supplies the answer, and a right one leads through a timed demo to the next spawn. The
 * answer is compared with the length of the spawned list, so the list must stay unchanged from the
 * last landing until the demo has read it.
 */
#include "games/numbers/NumbersRoundPresenter.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

NumbersRoundPresenter::NumbersRoundPresenter(Dependencies deps)
    : _scheduler(deps.Scheduler),
      _random(deps.Random),
      _speech(deps.Speech),
      _game(deps.Game),
      _makeParachute(std::move(deps.MakeParachute)),
      _speakCompliment(std::move(deps.SpeakCompliment)),
      _speakTask(std::move(deps.SpeakTask)),
      _view(deps.View),
      _keyboard(deps.Keys),
      _shelves(std::move(deps.Shelves)),
      _settings(deps.Settings) {
    TD_ASSERT(_makeParachute, "the numbers round needs a parachute factory that makes a box from its info");

    const float ratio = _view.CameraRatio();
    // A 4:3 screen (1.33) gets the tablet size, a 16:9 one (1.78) the phone size. The ratio is
    // read once, here.
    _view.SetCameraOrthographicSize(ratio <= 1.4f ? _settings.TabletCameraSize : _settings.PhoneCameraSize);

    _life += deps.SetProvider.SetsObservable().Subscribe([this](const std::vector<GameElementSetDto>& sets) {
        std::map<std::string, std::vector<std::string>> animals;
        for (const GameElementSetDto& set : sets) {
            if (std::find(std::begin(AnimalSetIds), std::end(AnimalSetIds), set.Id) != std::end(AnimalSetIds))
                animals[set.Id] = set.ElementIds;
        }
        // The new map replaces the old one as a whole, so a set that has left the catalog goes
        // too. Boxes already due keep their own copies of the ids.
        _sets = std::move(animals);
    });

    using S = State;
    using T = Trigger;
    _sm.Permit({
        // from                 trigger                   to
        {S::Offline,            T::Started,               S::SpawnParachutes},
        {S::SpawnParachutes,    T::AllLanded,             S::WaitAllOpened},
        {S::WaitAllOpened,      T::AllOpened,             S::WaitCorrectNumber},
        {S::WaitCorrectNumber,  T::CorrectPressed,        S::RoundCompletedDemo},
        {S::WaitCorrectNumber,  T::IncorrectPressed,      S::IncorrectAnswer},
        {S::IncorrectAnswer,    T::IncorrectPressed,      S::WaitCorrectNumber},
        {S::RoundCompletedDemo, T::CompletedDemoFinished, S::SpawnParachutes},
    });
    _sm.OnEntry(S::SpawnParachutes, [this] { Spawn(); });
    // Tied to leaving WaitAllOpened because WaitCorrectNumber is entered again after a wrong
    // answer; an entry action there would pulse the keys after each mistake.
    _sm.OnExit(S::WaitAllOpened, [this] { _keyboard.DoOnSelectionStartEffect(); });
    _sm.OnEntry(S::WaitCorrectNumber, [this] { WaitForNumber(); });
    _sm.OnEntry(S::IncorrectAnswer, [this] { OnWrongAnswer(); });
    _sm.OnEntry(S::RoundCompletedDemo, [this] { OnRoundCompleted(); });
    _sm.OnTransitionCompleted([this](const Machine::Transition&) {
        Log::Info("round state={0}", ToString(_sm.State()));
    });
    // Triggers arrive from timers and boxes; a late one must not end the game.
    _round.WarnOnRefused();

    // The game subscribed to Run in its constructor, before us: IsActive is already true here.
    _life += _game.Run().Subscribe([this] { _sm.Fire(T::Started); });
}

NumbersRoundPresenter::~NumbersRoundPresenter() {
    // Timers and boxes call into this object; end them before the members go.
    _life.Clear();
    _demo.Clear();
    _answer.Dispose();
    _spawnTimers.Clear();
    _boxWatches.Clear();
}

void NumbersRoundPresenter::ClearBoard() {
    if (_spawnedItems.empty()) return;
    for (const ParachutePtr& box : _spawnedItems) box->Remove();
}

void NumbersRoundPresenter::Spawn() {
    // Asked before the boxes fall, so it is said before their count.
    if (_speakTask) _speakTask();
    _speechCounter = 1;
    // Timers and watches of the last spawn go before the lists are emptied; a late timer would
    // otherwise add an old box to the new board and change the right answer.
    _spawnTimers.Clear();
    _boxWatches.Clear();
    _spawnedItems.clear();
    _spawnedShelves.clear();

    const size_t shelfCount = _shelves.size();
    if (shelfCount == 0) {
        Log::Error("NumbersRoundPresenter: the scene has no shelves; no boxes can fall");
        // With nothing falling, no landing can fire AllLanded, so the round waits in
        // SpawnParachutes.
        return;
    }
    // At least one shelf stays empty, so the child never sees a full row as the answer.
    const int count = shelfCount > 1 ? _random.Range(1, static_cast<int>(shelfCount) - 1) : 1;
    // Divided by the shelves, not the boxes, so the pace is the same for any count: 5 shelves give
    // 0.6 s, and 3 boxes come at 0.6, 1.2 and 1.8 s.
    const double interval = static_cast<double>(_settings.TimeForSpawnSecs) / static_cast<double>(shelfCount);

    auto counters = std::make_shared<SpawnCounters>();
    counters->LandingsLeft = static_cast<size_t>(count);
    counters->OpeningsLeft = static_cast<size_t>(count);

    // Sets without pictures are left out, because front() on the draw below needs at least one
    // element.
    std::vector<std::string> setIds;
    for (const auto& [id, elements] : _sets)
        if (!elements.empty()) setIds.push_back(id);
    if (setIds.empty()) {
        Log::Error("NumbersRoundPresenter: no animal set with pictures in the catalog; no boxes can fall");
        return;
    }
    // Set and picture are drawn once per spawn, so its boxes share one animal.
    const std::string setId = TakeRandom(setIds, 1, _random).front();
    const std::string elementId = TakeRandom(_sets.at(setId), 1, _random).front();

    std::vector<size_t> shelfIndices(shelfCount);
    std::iota(shelfIndices.begin(), shelfIndices.end(), size_t{0});
    const std::vector<size_t> chosen = TakeRandom(shelfIndices, static_cast<size_t>(count), _random);

    for (size_t k = 0; k < chosen.size(); ++k) {
        const size_t shelf = chosen[k];
        _spawnTimers += _scheduler.Schedule(static_cast<double>(k + 1) * interval,
                                            [this, shelf, setId, elementId, counters] {
                                                PutBox(shelf, setId, elementId, counters);
                                            });
    }
}

void NumbersRoundPresenter::PutBox(size_t shelfIndex, const std::string& setId, const std::string& elementId,
                                   const std::shared_ptr<SpawnCounters>& counters) {
    ParachutePtr box = _makeParachute(ParachuteInfo(setId, elementId));
    TD_ASSERT(box != nullptr, "the parachute factory must return a box");

    // One flag of each kind per box, so a state reported twice is counted once. Without them one
    // box could use up another's place in the shared counters.
    auto landed = std::make_shared<bool>(false);
    auto opened = std::make_shared<bool>(false);
    _boxWatches += box->CurrentState().Subscribe([this, counters, landed, opened](Parachute::State state) {
        if (state == Parachute::State::BoxClosed && !*landed) {
            *landed = true;
            if (counters->LandingsLeft > 0 && --counters->LandingsLeft == 0) {
                Log::Info("All box landed");
                _sm.Fire(Trigger::AllLanded);
            }
        } else if (state == Parachute::State::BoxOpened && !*opened) {
            *opened = true;
            // Openings count even while other boxes still fall. AllOpened still follows AllLanded,
            // provided a box reports BoxClosed before BoxOpened.
            if (counters->OpeningsLeft > 0 && --counters->OpeningsLeft == 0) {
                Log::Info("All box opened");
                _sm.Fire(Trigger::AllOpened);
            }
            // Counts in the order of opening, whatever the shelf: three boxes are spoken as 1, 2,
            // 3.
            _speech.Speak(std::to_string(_speechCounter));
            ++_speechCounter;
        }
    });

    // The watch above is in place before the flight starts, so no change of state during it is
    // missed. For a shelf at y = 2 the box starts at 19 and comes down to 2.
    const Vec3 p = _shelves[shelfIndex].SpawnPos;
    box->SetPosition({p.x, p.y + FallHeight, p.z});
    box->StartFly({p.x, p.y + FallHeight}, {p.x, p.y});
    _spawnedItems.push_back(std::move(box));
    _spawnedShelves.push_back(shelfIndex);
}

void NumbersRoundPresenter::WaitForNumber() {
    // First() takes one number and ends, so further presses do nothing until the state is entered
    // again. The sign is tested before the cast, as a negative number would wrap to a huge size_t.
    _answer = _keyboard.Selected().First().Subscribe([this](std::int32_t number) {
        const bool right = number >= 0 && static_cast<size_t>(number) == _spawnedItems.size();
        _sm.Fire(right ? Trigger::CorrectPressed : Trigger::IncorrectPressed);
    });
}

void NumbersRoundPresenter::OnWrongAnswer() {
    _view.PlayWrongSound();
    // The trigger that led here also leads back, since the table reads it by state; entering
    // WaitCorrectNumber again sets up a new wait.
    _sm.Fire(Trigger::IncorrectPressed);
}

void NumbersRoundPresenter::OnRoundCompleted() {
    _game.RoundCompleted();
    _demo.Clear();
    _demo += _speech.SpeakObservable(std::to_string(_spawnedItems.size())).First().Subscribe([this] {
        // Also kept in _demo, so clearing that drops a compliment still waiting.
        _demo += _scheduler.Schedule(ComplimentDelaySecs, [this] {
            if (_speakCompliment) _speakCompliment();
        });
    });
    ClearBoard();
    // Runs from the answer and does not wait for the voice. If the count takes 0.6 s, the
    // compliment comes at 0.8 s and the next spawn at 1 s.
    _demo += _scheduler.Schedule(CompletedDemoSecs, [this] { _sm.Fire(Trigger::CompletedDemoFinished); });
}

namespace {
// Names are matched by position, so they must follow the enum's values from 0, and the template
// argument must be the last value.
constexpr auto StateNames = NamesUpTo<NumbersRoundPresenter::State::IncorrectAnswer>(
    "Offline", "SpawnParachutes", "WaitAllOpened", "WaitCorrectNumber", "RoundCompletedDemo", "IncorrectAnswer");
constexpr auto TriggerNames = NamesUpTo<NumbersRoundPresenter::Trigger::CompletedDemoFinished>(
    "Started", "AllLanded", "AllOpened", "CorrectPressed", "IncorrectPressed", "CompletedDemoFinished");
}  // namespace

std::string_view ToString(NumbersRoundPresenter::State state) { return NameIn(StateNames, state); }
std::string_view ToString(NumbersRoundPresenter::Trigger trigger) { return NameIn(TriggerNames, trigger); }

}  // namespace td
