#include "navigation/gate/ParentalGatesModel.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace td {

ParentalGatesModel::ParentalGatesModel(IAnalyticsService& analytics, IRandom& random)
    : _analytics(analytics), _random(random) {}

ParentalGateTask ParentalGatesModel::MakeTask(IRandom& random) {
    ParentalGateTask task;
    task.first = random.Range(FirstMin, FirstMax);
    task.second = random.Range(SecondMin, SecondMax);
    task.addition = random.Range(SignMin, SignMax) > 0;
    task.result = task.addition ? task.first + task.second : task.first - task.second;
    task.question = fmt::format("{} {} {} = ?", task.first, task.addition ? "+" : "-", task.second);
    std::vector<int> answers{task.result};
    while (answers.size() < AnswerCount) {
        int candidate = random.Range(AnswerMin, AnswerMax);
        while (std::find(answers.begin(), answers.end(), candidate) != answers.end())
            candidate = random.Range(AnswerMin, AnswerMax);
        answers.push_back(candidate);
    }
    task.answers = ShuffleByKeys(answers, random);
    return task;
}

Observable<bool> ParentalGatesModel::Show(bool enableCloseButton) {
    Log::Info("ParentGateModel: showing...");
    auto channel = std::make_shared<Subject<bool>>();
    _channel = channel;
    // Subscribed first, so every caller has had the answer before the gate hides.
    _ownWatch = channel->AsObservable().Subscribe([] {}, {}, [this] { _isShown.Set(false); });
    CreateTask();
    _isCloseButtonVisible.Set(enableCloseButton);
    _isShown.Set(true);
    _analytics.TrackEvent(GameAnalyticsEventNames::ParentGateShown,
                          AnalyticsParameters{{"close_button_enabled", AnalyticsValue{enableCloseButton}}});
    return channel->AsObservable();
}

void ParentalGatesModel::CreateTask() {
    Log::Info("ParentalGates: creating task...");
    ParentalGateTask task = MakeTask(_random);
    _result.Set(task.result);
    _question.Set(task.question);
    _answers.Set(std::move(task.answers));
}

std::shared_ptr<Subject<bool>> ParentalGatesModel::TakeChannel() { return std::exchange(_channel, nullptr); }

void ParentalGatesModel::PressedDigit(int selectedInt) {
    // Held here: a caller may open the gate again from its handler, and that new gate must stay.
    auto channel = TakeChannel();
    if (!channel) {
        Log::Warning("ParentalGates: {} pressed while no answer is awaited; ignored", selectedInt);
        return;
    }
    if (selectedInt == _result.Value()) {
        Log::Info("ParentalGates: CORRECT!, close (OnNext(true) => OnComplete()");
        _analytics.TrackEvent(GameAnalyticsEventNames::ParentGateCorrectCode);
        channel->OnNext(true);
    } else {
        Log::Info("ParentalGates: invalid code, reset (OnNext(false)");
        _analytics.TrackEvent(GameAnalyticsEventNames::ParentGateInvalidCode);
        channel->OnNext(false);
    }
    channel->OnCompleted();
}

void ParentalGatesModel::Close() {
    _isShown.Set(false);
    if (auto channel = TakeChannel()) {
        channel->OnNext(false);
        channel->OnCompleted();
    }
}

}  // namespace td
