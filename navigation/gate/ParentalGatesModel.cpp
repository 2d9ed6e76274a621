/*
 * Runs the parental gate as a small state machine around one pending channel. Show refuses while
 * locked; otherwise it publishes a new sum and waits. A press leads through PressAnswer either
 * straight to PressedDigit or, for the right number, to a timed hold that ends there. Whoever
 * answers or dismisses takes the channel first, so one Show yields at most one answer. The lock
 * rests on wall-clock time and is published as whole seconds, while holds are timed on the frame
 * clock.
 */
#include "navigation/gate/ParentalGatesModel.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

constexpr std::int64_t MaxLockMillis = std::int64_t{ParentalGatesModel::CoolDownSeconds.back()} * 1000;

// The whole text has to be a number that fits; empty text, trailing characters or overflow give 0,
// which means no lock.
std::int64_t ParseMillis(const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace

ParentalGatesModel::ParentalGatesModel(IAnalyticsService& analytics, IRandom& random, ParentalGateOptions options)
    : _analytics(analytics), _random(random), _options(std::move(options)) {
    TD_ASSERT(_options.utcMillis, "ParentalGateOptions: utcMillis is the wall clock the lock is kept on");
    if (auto* prefs = _options.preferences) {
        // Never below 0, because Lock adds one and then subtracts one to index the cool-down
        // table: a stored -1 would reach 0 and wrap the index round.
        _wrongInARow = std::max(0, prefs->GetInt(WrongAnswersKey, 0));
        _lockedUntilMs = ParseMillis(prefs->GetString(LockedUntilKey, "0"));
        // A clock set back (or an edited file) must not lock the grown-ups out for longer than the
        // longest cool-down.
        const std::int64_t now = _options.utcMillis();
        _lockedUntilMs = std::min(_lockedUntilMs, now + MaxLockMillis);
    }
    RefreshLock();
}

ParentalGateTask ParentalGatesModel::MakeTask(IRandom& random) {
    ParentalGateTask task;
    task.first = random.Range(FirstMin, FirstMax);
    task.second = random.Range(SecondMin, SecondMax);
    task.addition = random.Range(SignMin, SignMax) > 0;
    // The result lies between 10 - 8 = 2 and 19 + 8 = 27, inside the range the wrong answers are
    // drawn from, so it does not stand out by size.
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
    if (const std::int64_t left = LockLeftMillis(); left > 0) {
        Log::Info("ParentalGates: locked for {} s after a wrong answer; not shown", (left + 999) / 1000);
        RefreshLock();
        return Observable<bool>::Return(false);
    }
    Log::Info("ParentGateModel: showing...");
    StopHold();
    auto channel = std::make_shared<Subject<bool>>();
    _channel = channel;
    // Subscribed first, so every caller has had the answer before the gate hides.
    _ownWatch = channel->AsObservable().Subscribe([] {}, {}, [this] { _isShown.Set(false); });
    CreateTask();
    _isCloseButtonVisible.Set(enableCloseButton);
    // Shown last, so observers of IsShown find the new task and close button already in place.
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
    StopHold();
    if (selectedInt == _result.Value()) {
        Log::Info("ParentalGates: CORRECT!, close (OnNext(true) => OnComplete()");
        // The lock changes before anyone hears the answer: a handler that calls Show at once is
        // let in after a right answer and refused after a wrong one.
        Unlock();
        _analytics.TrackEvent(GameAnalyticsEventNames::ParentGateCorrectCode);
        channel->OnNext(true);
    } else {
        Log::Info("ParentalGates: invalid code, reset (OnNext(false)");
        Lock();
        _analytics.TrackEvent(GameAnalyticsEventNames::ParentGateInvalidCode);
        channel->OnNext(false);
    }
    channel->OnCompleted();
}

void ParentalGatesModel::PressAnswer(int selectedInt) {
    if (!_channel) return;
    // Any press while an answer is held is a second finger, even one on the right number.
    if (_heldAnswer.Value()) return ExtraFinger();
    if (selectedInt != _result.Value()) return PressedDigit(selectedInt);
    if (!_options.clock) {
        Log::Warning("ParentalGates: no clock to time the hold of {}; the press is ignored", selectedInt);
        return;
    }
    _heldAnswer.Set(selectedInt);
    _holdProgress.Set(0);
    const double start = _options.clock->Now();
    _holdTimer = _options.clock->OnFrame([this, start, selectedInt](double) {
        const double held = _options.clock->Now() - start;
        _holdProgress.Set(static_cast<float>(std::min(1.0, held / HoldSeconds)));
        if (held >= HoldSeconds) PressedDigit(selectedInt);
    });
}

void ParentalGatesModel::ReleaseAnswer() { StopHold(); }

// Answers with 0, or with -1 should the result be 0, so the comparison in PressedDigit fails and
// the gate locks as for a wrong press.
void ParentalGatesModel::ExtraFinger() {
    if (!_channel) return;
    Log::Info("ParentalGates: more than one finger on the answers");
    // Any number not on offer stands for "not the right answer".
    PressedDigit(_result.Value() == AnswerMin - 1 ? AnswerMin - 2 : AnswerMin - 1);
}

void ParentalGatesModel::StopHold() {
    _holdTimer = {};
    // Cleared before the progress, whose observers read HeldAnswer to choose what to draw.
    _heldAnswer.Set(std::nullopt);
    _holdProgress.Set(0);
}

void ParentalGatesModel::Lock() {
    ++_wrongInARow;
    // The first wrong answer gives index 0 and 10 s, the third 60 s, and the fourth and later stay
    // at index 3 and 300 s.
    const size_t step = std::min<size_t>(static_cast<size_t>(_wrongInARow), CoolDownSeconds.size()) - 1;
    _lockedUntilMs = _options.utcMillis() + std::int64_t{CoolDownSeconds[step]} * 1000;
    Log::Info("ParentalGates: wrong answer {} in a row; locked for {} s", _wrongInARow, CoolDownSeconds[step]);
    if (auto* prefs = _options.preferences) {
        prefs->SetInt(WrongAnswersKey, _wrongInARow);
        // Kept as text, since milliseconds since 1970 exceed a 32-bit int.
        prefs->SetString(LockedUntilKey, std::to_string(_lockedUntilMs));
        prefs->Save();
    }
    RefreshLock();
}

void ParentalGatesModel::Unlock() {
    _wrongInARow = 0;
    _lockedUntilMs = 0;
    if (auto* prefs = _options.preferences; prefs && prefs->HasKey(WrongAnswersKey)) {
        prefs->DeleteKey(WrongAnswersKey);
        prefs->DeleteKey(LockedUntilKey);
        prefs->Save();
    }
    RefreshLock();
}

std::int64_t ParentalGatesModel::LockLeftMillis() const {
    return std::max<std::int64_t>(0, _lockedUntilMs - _options.utcMillis());
}

void ParentalGatesModel::RefreshLock() {
    const std::int64_t left = LockLeftMillis();
    // Rounded up, so 1 ms left still reads 1 and 0 appears only once the lock is over.
    _lockSecondsLeft.Set(static_cast<int>((left + 999) / 1000));
    if (left <= 0 || !_options.clock) {
        _lockTimer = {};
        return;
    }
    // The timer calls this method itself, so a running one is kept rather than replaced on each
    // tick.
    if (!_lockTimer.IsActive()) _lockTimer = _options.clock->SchedulePeriodic(0.25, [this] { RefreshLock(); });
}

void ParentalGatesModel::Close() {
    StopHold();
    // A dismissal hides the gate before the caller hears false, so a gate opened again from that
    // handler stays up; it neither counts as wrong nor locks.
    _isShown.Set(false);
    if (auto channel = TakeChannel()) {
        channel->OnNext(false);
        channel->OnCompleted();
    }
}

}  // namespace td
