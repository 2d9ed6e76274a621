/*
 * Pins down the delivery rules of the stream types: who is called, with which values, in what
 * order and until when. Most tests push values by hand through a Subject or ObservableValue,
 * collect what the handlers receive in a vector, and compare the whole sequence. Delivery is
 * synchronous, so the results can be checked right after the push. Subscriptions live as long as
 * their handles, which is why the tests keep them in named locals even when nothing reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"

namespace td {
namespace {

TEST(ObservableValueTest, NewSubscriberGetsCurrentValueThenOnlyChanges) {
    ObservableValue<int> value{1};
    std::vector<int> seen;
    // Subscribing delivers 1 at once. Set(1) and the second Set(2) equal the value already held,
    // so they notify nobody, leaving 1, 2, 3.
    auto s = value.Subscribe([&](int v) { seen.push_back(v); });
    value.Set(1);
    value.Set(2);
    value.Set(2);
    value.Set(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(ObservableValueTest, SubscriptionEndsWithItsHandle) {
    ObservableValue<int> value{0};
    int calls = 0;
    {
        // The handle dies at the end of this block, so Set(2) below finds no handler. A handler
        // may also leave out the value parameter.
        auto s = value.Subscribe([&] { ++calls; });
        value.Set(1);
    }
    value.Set(2);
    EXPECT_EQ(calls, 2);  // the current value at subscription and one change
}

TEST(ObservableValueTest, ReadOnlyViewFollowsTheOwner) {
    ObservableValue<std::string> owner{"a"};
    // The view is taken while the owner still holds "a", so reading "b" later shows that it shares
    // the owner's state and is no copy.
    ReadOnlyObservable<std::string> view = owner.AsReadOnly();
    owner.Set("b");
    EXPECT_EQ(view.Value(), "b");
}

TEST(ObservableValueTest, ValueFromStreamHoldsNothingUntilTheStreamYields) {
    Subject<int> source;
    // The 0 is only what Value() returns before the stream yields. It is not delivered to
    // subscribers, and HasValue() tells it from a real 0.
    auto derived = ReadOnlyObservable<int>::FromStream(source.AsObservable(), 0);
    std::vector<int> seen;
    auto s = derived.Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_FALSE(derived.HasValue());
    EXPECT_EQ(derived.Value(), 0);
    EXPECT_TRUE(seen.empty());
    source.OnNext(0);  // the first value notifies even when equal to the placeholder
    source.OnNext(0);
    source.OnNext(5);
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));
}

TEST(SubjectTest, SubscriberAddedDuringDeliveryWaitsForTheNextValue) {
    Subject<int> subject;
    std::vector<std::string> seen;
    // Declared outside the handler so that the new subscription outlives the delivery that creates
    // it. The IsActive check keeps the handler from subscribing a second time when 2 arrives.
    Subscription late;
    auto first = subject.Subscribe([&](int v) {
        seen.push_back("first " + std::to_string(v));
        if (!late.IsActive()) late = subject.Subscribe([&](int w) { seen.push_back("late " + std::to_string(w)); });
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(SubjectTest, SubscriberRemovedDuringDeliveryIsNotCalledAgain) {
    Subject<int> subject;
    int secondCalls = 0;
    Subscription second;
    // Handlers run in the order they subscribed, so this one disposes the second before its turn
    // in the same delivery. The removal has to count at once, not from the next value on.
    auto first = subject.Subscribe([&] { second.Dispose(); });
    second = subject.Subscribe([&] { ++secondCalls; });
    subject.OnNext(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(SubjectTest, NestedDeliveryRunsBeforeTheOuterContinues) {
    // A handler that sends again reaches every subscriber with the new value first.
    Subject<int> subject;
    std::vector<std::string> seen;
    auto a = subject.Subscribe([&](int v) {
        seen.push_back("a" + std::to_string(v));
        // The guard on 1 ends the recursion. Sending 2 from inside the handler runs a2 and b2 to
        // the end, and only then does the outer delivery go on to b1, so b sees 2 before 1.
        if (v == 1) subject.OnNext(2);
    });
    auto b = subject.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

TEST(SubjectTest, AThrowingHandlerLeavesTheSubjectUsable) {
    Subject<int> subject;
    Subscription removed;
    auto thrower = subject.Subscribe([&](int v) {
        if (v == 1) throw std::runtime_error("boom");
    });
    removed = subject.Subscribe([] {});
    // The exception passes through OnNext to the sender. Removing, adding and sending afterwards
    // must still work, so a delivery cut short may not leave the subject believing it is still
    // delivering.
    EXPECT_THROW(subject.OnNext(1), std::runtime_error);
    removed.Dispose();
    int calls = 0;
    auto after = subject.Subscribe([&] { ++calls; });
    subject.OnNext(2);
    EXPECT_EQ(calls, 1);
}

TEST(OperatorTest, FirstOfAValueTakesTheCurrentOneAndLetsGo) {
    ObservableValue<int> value{7};
    std::vector<int> seen;
    bool completed = false;
    // The arguments are the value, error and completion handlers, with the error one left empty.
    // The current 7 arrives during Subscribe and completes the stream, so the later 8 reaches
    // nobody.
    auto s = value.AsObservable().First().Subscribe([&](int v) { seen.push_back(v); }, {}, [&] { completed = true; });
    value.Set(8);
    EXPECT_EQ(seen, (std::vector<int>{7}));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(s.IsActive());
}

TEST(OperatorTest, TakeUntilEndsAtTheOthersFirstValue) {
    Subject<int> values;
    Subject<Unit> stop;
    std::vector<int> seen;
    bool completed = false;
    auto s = values.AsObservable().TakeUntil(stop.AsObservable()).Subscribe([&](int v) { seen.push_back(v); }, {},
                                                                            [&] { completed = true; });
    values.OnNext(1);
    stop.OnNext(Unit{});
    values.OnNext(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_TRUE(completed);
    // Ending must also detach from the source. A handler that was merely silenced would still be
    // counted here.
    EXPECT_FALSE(values.HasObservers());
}

TEST(OperatorTest, SelectWhereDistinctCompose) {
    Subject<int> source;
    std::vector<std::string> seen;
    auto s = source.AsObservable()
                 .Where([](int v) { return v >= 0; })
                 .Select([](int v) { return v / 10; })
                 .DistinctUntilChanged()
                 .Select([](int v) { return std::to_string(v); })
                 .Subscribe([&](const std::string& v) { seen.push_back(v); });
    // Traced through: 1 gives 0, 5 gives 0 again and is dropped, -20 is filtered out, 12 gives 1,
    // 15 repeats it, and 3 gives 0. That last 0 passes because only the previous value is
    // compared, not all earlier ones.
    for (int v : {1, 5, -20, 12, 15, 3}) source.OnNext(v);
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "0"}));
}

TEST(OperatorTest, MergeInterleavesAndCompletesWhenAllHave) {
    Subject<int> a, b;
    std::vector<int> seen;
    bool completed = false;
    auto s = Merge(a.AsObservable(), b.AsObservable()).Subscribe([&](int v) { seen.push_back(v); }, {},
                                                                  [&] { completed = true; });
    a.OnNext(1);
    b.OnNext(2);
    a.OnCompleted();
    // One finished source does not end the merge: b can still deliver 3, and completion comes with
    // the last source.
    EXPECT_FALSE(completed);
    b.OnNext(3);
    b.OnCompleted();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(completed);
}

TEST(OperatorTest, CombineLatestWaitsForBothThenFollowsEither) {
    ObservableValue<bool> on{false};
    Subject<int> number;
    std::vector<std::string> seen;
    auto s = CombineLatest(on.AsObservable(), number.AsObservable(), [](bool o, int n) {
                 return std::to_string(o) + ":" + std::to_string(n);
             }).Subscribe([&](const std::string& v) { seen.push_back(v); });
    on.Set(true);  // nothing yet: number has not yielded
    // The first pair uses the latest value of each side, so it holds true and not the false that
    // was current at subscription. std::to_string turns the bool into 1 or 0.
    number.OnNext(4);
    on.Set(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:4", "0:4"}));
}

TEST(OperatorTest, WhenAllYieldsLastValuesOnceAllComplete) {
    Subject<bool> a, b;
    std::vector<std::vector<bool>> seen;
    auto s = WhenAll(std::vector<Observable<bool>>{a.AsObservable(), b.AsObservable()})
                 .Subscribe([&](const std::vector<bool>& v) { seen.push_back(v); });
    a.OnNext(true);
    a.OnCompleted();
    // A value and a completion from one source are not enough. The result comes as a single vector
    // in the order of the inputs, once b has completed too.
    EXPECT_TRUE(seen.empty());
    b.OnNext(false);
    b.OnCompleted();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false}));

    std::vector<std::vector<bool>> none;
    // With nothing to wait for, one result is delivered during Subscribe, so a caller with an
    // empty list is not left waiting.
    auto e = WhenAll(std::vector<Observable<bool>>{}).Subscribe([&](const std::vector<bool>& v) { none.push_back(v); });
    EXPECT_EQ(none.size(), 1u);
}

TEST(OperatorTest, UnhandledErrorIsLoggedNotThrown) {
    // The capture must be in place before Subscribe, since the error is raised during that call.
    // No error handler is passed, which is what sends it to the log.
    LogCapture log;
    auto s = Observable<int>::Throw(std::make_exception_ptr(std::runtime_error("load failed"))).Subscribe([] {});
    EXPECT_TRUE(log.Contains("Unhandled stream error: load failed"));
}

TEST(CommandTest, DisabledCommandIgnoresExecute) {
    ObservableValue<bool> enabled{false};
    Command<int> command(enabled.AsReadOnly());
    std::vector<int> seen;
    auto s = command.Subscribe([&](int v) { seen.push_back(v); });
    // The refused 1 is not kept for later: once enabled, the subscriber gets only 2. The command
    // follows the observable, so enabling needs no call on the command itself.
    EXPECT_FALSE(command.Execute(1));
    enabled.Set(true);
    EXPECT_TRUE(command.Execute(2));
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(CommandTest, DeliversToCurrentSubscribersOnly) {
    Command<> command;
    // Nobody is subscribed yet, and this execution is not replayed to the later subscriber. An
    // ObservableValue would hand over its current value instead.
    command.Execute();
    int calls = 0;
    auto s = command.Subscribe([&] { ++calls; });
    command.Execute();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST(SubscriptionTest, AHandlerMayEndItsOwnSubscriptionAndUseWhatItCaptured) {
    Subject<int> subject;
    auto shared = std::make_shared<int>(41);
    Subscription self;
    int seen = 0;
    // self is captured by reference because it is assigned only after the lambda exists. The copy
    // of shared lives inside the handler, so Dispose must not destroy the handler while it runs,
    // or the next line would read freed memory. Only 1 is delivered, giving 41 + 1 = 42; a second
    // delivery would make it 43.
    self = subject.Subscribe([&self, &seen, shared](int v) {
        self.Dispose();
        seen = *shared + v;  // the captures are still alive here
    });
    subject.OnNext(1);
    subject.OnNext(2);
    EXPECT_EQ(seen, 42);
}

}  // namespace
}  // namespace td
