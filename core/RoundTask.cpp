/*
 * Picks the spoken task for a round and says it at the moment that suits its game. Each row of
 * Tasks ties a title to a term and to the event that triggers it. RoundTaskSpeaker listens to two
 * sources, the model's Starting events and RoundStartedSignal on the bus; both look the title up
 * with Find and act only on rows marked for them. What passes is logged and handed to the _say
 * callback. Rows marked GameSays pass neither check, so their terms are reached through
 * RoundTaskTerm.
 */
#include "core/RoundTask.h"

#include <utility>

#include "engine/core/Log.h"

namespace td {

namespace {

enum class When {
    ModelStarts,   // a session game's round, whose title comes late
    TitleArrives,  // a full-screen game's round, whose title comes with it
    GameSays,      // the game says it at each round it starts, on its own channel
};

struct Task {
    RoundTitle title;
    std::string_view term;
    When when;
};

constexpr Task Tasks[] = {
    {RoundTitle::ShadowsSets, "task_shadows", When::ModelStarts},
    {RoundTitle::ShadowsDigits, "task_shadows_things", When::ModelStarts},
    {RoundTitle::ShadowsShapes, "task_shadows_things", When::ModelStarts},
    {RoundTitle::Halves, "task_halves", When::ModelStarts},
    {RoundTitle::Feed, "task_feed", When::ModelStarts},
    {RoundTitle::Houses, "task_houses", When::ModelStarts},
    {RoundTitle::ScratchPictureDrawing, "task_scratch", When::ModelStarts},
    {RoundTitle::MazeForestCircle, "task_maze_forest", When::TitleArrives},
    {RoundTitle::MazeForestRect, "task_maze_forest", When::TitleArrives},
    {RoundTitle::MazeUnderwaterCircle, "task_maze_water", When::TitleArrives},
    {RoundTitle::MazeUnderwaterRect, "task_maze_water", When::TitleArrives},
    {RoundTitle::Memory4, "task_memory", When::TitleArrives},
    {RoundTitle::Memory6, "task_memory", When::TitleArrives},
    {RoundTitle::Memory8, "task_memory", When::TitleArrives},
    {RoundTitle::Memory10, "task_memory", When::TitleArrives},
    {RoundTitle::Memory12, "task_memory", When::TitleArrives},
    {RoundTitle::Memory16, "task_memory", When::TitleArrives},
    {RoundTitle::Memory20, "task_memory", When::TitleArrives},
    {RoundTitle::PopitRect, "task_popit", When::TitleArrives},
    {RoundTitle::PopitHexagon, "task_popit", When::TitleArrives},
    {RoundTitle::NumbersLearningBoxes, "task_numbers", When::GameSays},
};

// Scans from the top, so the first row with the title wins and a second row for it would never be
// read. The pointer goes into a constant table and stays valid; a title without a row gives null,
// which callers must check.
const Task* Find(RoundTitle title) {
    for (const Task& task : Tasks)
        if (task.title == title) return &task;
    return nullptr;
}

}  // namespace

std::string_view RoundTaskTerm(RoundTitle title) {
    const Task* task = Find(title);
    // Empty for a title without a row. The `when` field is not looked at, so GameSays titles get
    // their term here too.
    return task ? task->term : std::string_view();
}

void LogRoundTask(std::string_view term) { Log::Info("Round task: {}", term); }

RoundTaskSpeaker::RoundTaskSpeaker(const GameModel& model, SignalBus& bus, Say say) : _say(std::move(say)) {
    // The model's own handlers ran first: a set it cannot play has thrown before this is reached.
    _subscriptions += model.GameEventsObservable()
                          .Where([](const GameEventArgs& e) { return e.EventType == GameEventType::Starting; })
                          .Subscribe([this](const GameEventArgs& e) {
                              const Task* task = Find(GameModel::TitleFor(e.GameType, e.ElementSetId.value_or("")));
                              if (task && task->when == When::ModelStarts) SayTask(task->term);
                          });
    // A title marked ModelStarts also matches a row here; the check on `when` keeps its task from
    // being said a second time.
    _subscriptions += bus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& signal) {
        const Task* task = Find(signal.Title);
        if (task && task->when == When::TitleArrives) SayTask(task->term);
    });
}

void RoundTaskSpeaker::SayTask(std::string_view term) {
    LogRoundTask(term);
    _say(std::string(term));
}

}  // namespace td
