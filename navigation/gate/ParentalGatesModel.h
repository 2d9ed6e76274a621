#pragma once
// The parental gate in front of grown-up actions (settings, store pages, the parents' corner): a
// small sum with four numbered answers. A caller asks with Show and gets one answer, true for the
// right number, false for a wrong one or a dismissal. There is one gate; each Show replaces the
// channel of the one before, and an earlier caller still waiting never hears back.
//
// A child must not guess it: the right answer counts only when held for HoldSeconds (letting go
// early does nothing), a press on a wrong answer or a second finger is a wrong answer, and after a
// wrong answer the gate stays locked for a growing cool-down that a restart does not reset.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IAnalyticsService.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"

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

// Milliseconds since 1970-01-01 UTC, by the system's clock.
inline std::int64_t SystemWallMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// What the gate needs beyond the task: a frame clock for holds, a place to keep the lock across
// restarts and the wall clock the lock is measured on. Without a clock a hold never fills.
struct ParentalGateOptions {
    FrameScheduler* clock = nullptr;
    IPreferences* preferences = nullptr;  // none: the lock lasts as long as the process
    std::function<std::int64_t()> utcMillis = SystemWallMillis;
};

class ParentalGatesModel {
public:
    static constexpr int FirstMin = 10, FirstMax = 19;
    static constexpr int SecondMin = 1, SecondMax = 8;
    static constexpr int SignMin = -10, SignMax = 9;  // above 0: addition
    static constexpr int AnswerMin = 1, AnswerMax = 29;
    static constexpr int AnswerCount = 4;
    static constexpr double HoldSeconds = 1.5;
    // The lock after the first, second, third and any later wrong answer in a row.
    static constexpr std::array<int, 4> CoolDownSeconds{10, 30, 60, 300};
    static constexpr const char* WrongAnswersKey = "parental_gate_wrong_answers";
    static constexpr const char* LockedUntilKey = "parental_gate_locked_until_ms";

    // Analytics, random and what the options point to must outlive the model.
    ParentalGatesModel(IAnalyticsService& analytics, IRandom& random, ParentalGateOptions options = {});
    ParentalGatesModel(const ParentalGatesModel&) = delete;
    ParentalGatesModel& operator=(const ParentalGatesModel&) = delete;

    // Opens the gate with a new task. The stream yields one value and completes; the value reaches
    // every subscriber before the gate hides. While locked the gate stays hidden and the stream
    // yields false at once.
    Observable<bool> Show(bool enableCloseButton);
    // The answer selectedInt is given: true for the right one. Ignored while no answer is awaited.
    void PressedDigit(int selectedInt);
    // A finger went down on the answer showing selectedInt: a wrong one is answered at once, the
    // right one starts the hold.
    void PressAnswer(int selectedInt);
    // The finger left before the hold filled: nothing is answered.
    void ReleaseAnswer();
    // More than one finger on the answers at a time (a child mashing them): a wrong answer.
    void ExtraFinger();
    // Dismissed without an answer: the caller gets false.
    void Close();

    ReadOnlyObservable<bool> IsShown() const { return _isShown; }
    ReadOnlyObservable<bool> IsCloseButtonVisible() const { return _isCloseButtonVisible; }
    ReadOnlyObservable<std::string> Question() const { return _question; }
    ReadOnlyObservable<int> Result() const { return _result; }
    // None until the first Show.
    ReadOnlyObservable<std::optional<std::vector<int>>> Answers() const { return _answers; }
    // 0..1 of the hold on the right answer; 0 while nothing is held.
    ReadOnlyObservable<float> HoldProgress() const { return _holdProgress; }
    // The answer being held, if any.
    ReadOnlyObservable<std::optional<int>> HeldAnswer() const { return _heldAnswer; }
    // Whole seconds left of the lock, rounded up; 0 when the gate can be opened.
    ReadOnlyObservable<int> LockSecondsLeft() const { return _lockSecondsLeft; }

    // A task drawn as the gate draws it: first operand, second operand, sign, then the wrong answers
    // and the shuffle keys.
    static ParentalGateTask MakeTask(IRandom& random);

private:
    void CreateTask();
    void StopHold();
    void Lock();
    void Unlock();
    void RefreshLock();
    std::int64_t LockLeftMillis() const;
    // The channel awaiting an answer; none once answered or dismissed.
    std::shared_ptr<Subject<bool>> TakeChannel();

    IAnalyticsService& _analytics;
    IRandom& _random;
    ParentalGateOptions _options;
    int _wrongInARow = 0;
    std::int64_t _lockedUntilMs = 0;
    ObservableValue<float> _holdProgress{0};
    ObservableValue<std::optional<int>> _heldAnswer;
    ObservableValue<int> _lockSecondsLeft{0};
    Subscription _holdTimer;
    Subscription _lockTimer;
    ObservableValue<bool> _isShown{false};
    ObservableValue<bool> _isCloseButtonVisible{false};
    ObservableValue<std::string> _question;
    ObservableValue<int> _result{0};
    ObservableValue<std::optional<std::vector<int>>> _answers;
    std::shared_ptr<Subject<bool>> _channel;
    Subscription _ownWatch;
};

}  // namespace td
