#pragma once
// The parental gate in front of grown-up actions (settings, store pages, the parents' corner): a
// small sum with four numbered answers. A caller asks with Show and gets one answer, true for the
// right number, false for a wrong one or a dismissal. There is one gate; each Show replaces the
// channel of the one before, and an earlier caller still waiting never hears back.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IAnalyticsService.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Random.h"

namespace td {

// One sum: "a + b = ?" or "a - b = ?", its result and the four offered answers in display order.
struct ParentalGateTask {
    int first = 0;
    int second = 0;
    bool addition = true;
    int result = 0;
    std::string question;
    std::vector<int> answers;
};

class ParentalGatesModel {
public:
    static constexpr int FirstMin = 10, FirstMax = 19;
    static constexpr int SecondMin = 1, SecondMax = 8;
    static constexpr int SignMin = -10, SignMax = 9;  // above 0: addition
    static constexpr int AnswerMin = 1, AnswerMax = 29;
    static constexpr int AnswerCount = 4;

    // Both must outlive the model.
    ParentalGatesModel(IAnalyticsService& analytics, IRandom& random);
    ParentalGatesModel(const ParentalGatesModel&) = delete;
    ParentalGatesModel& operator=(const ParentalGatesModel&) = delete;

    // Opens the gate with a new task. The stream yields one value and completes; the value reaches
    // every subscriber before the gate hides.
    Observable<bool> Show(bool enableCloseButton);
    // The answer button showing selectedInt was pressed. Ignored while no answer is awaited.
    void PressedDigit(int selectedInt);
    // Dismissed without an answer: the caller gets false.
    void Close();

    ReadOnlyObservable<bool> IsShown() const { return _isShown; }
    ReadOnlyObservable<bool> IsCloseButtonVisible() const { return _isCloseButtonVisible; }
    ReadOnlyObservable<std::string> Question() const { return _question; }
    ReadOnlyObservable<int> Result() const { return _result; }
    // None until the first Show.
    ReadOnlyObservable<std::optional<std::vector<int>>> Answers() const { return _answers; }

    // A task drawn as the gate draws it: first operand, second operand, sign, then the wrong answers
    // and the shuffle keys.
    static ParentalGateTask MakeTask(IRandom& random);

private:
    void CreateTask();
    // The channel awaiting an answer; none once answered or dismissed.
    std::shared_ptr<Subject<bool>> TakeChannel();

    IAnalyticsService& _analytics;
    IRandom& _random;
    ObservableValue<bool> _isShown{false};
    ObservableValue<bool> _isCloseButtonVisible{false};
    ObservableValue<std::string> _question;
    ObservableValue<int> _result{0};
    ObservableValue<std::optional<std::vector<int>>> _answers;
    std::shared_ptr<Subject<bool>> _channel;
    Subscription _ownWatch;
};

}  // namespace td
