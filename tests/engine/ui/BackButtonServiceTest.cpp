/*
 * Checks who receives a back press and when a platform source produces one. A source emits
 * presses, and the service forwards each to the handler on top of its stack, which is ordered by
 * registration. The service tests use handlers that write their names to a shared journal, so one
 * string shows both who was called and in what order. The source tests count emissions directly,
 * with a virtual clock standing in for frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/Scheduler.h"
#include "engine/ui/BackButtonService.h"

namespace td {
namespace {

// Appends its name to a shared journal on each press; may run extra work when pressed.
class NamedHandler final : public IBackButtonHandler {
public:
    // The journal is kept by reference, so it must outlive the handler.
    NamedHandler(std::string name, std::string& journal) : _name(std::move(name)), _journal(journal) {}
    void OnBackButtonPressed() override {
        _journal += _name;
        // Calling an empty std::function throws, hence the check. The name is journaled first, so
        // the record is complete even if the extra work changes the stack.
        if (onPress) onPress();
    }
    const std::string& Name() const { return _name; }
    std::function<void()> onPress;

private:
    std::string _name;
    std::string& _journal;
};

class BackButtonServiceTest : public testing::Test {
protected:
    std::string StackNames() const {
        std::string names;
        // The cast holds because the tests register nothing but NamedHandler objects. Names come
        // out bottom first, so "ab" means b is on top.
        for (auto* handler : service.Stack()) names += static_cast<NamedHandler*>(handler)->Name();
        return names;
    }
    // Any letter other than a or b gives c, so a typing mistake in a step string would act on c
    // without failing.
    NamedHandler& Handler(char name) {
        switch (name) {
            case 'a': return a;
            case 'b': return b;
            default: return c;
        }
    }

    // Order matters here: the handlers bind to the journal and the service takes the button, so
    // both must be constructed first.
    std::string pressed;
    NamedHandler a{"a", pressed}, b{"b", pressed}, c{"c", pressed};
    BackButtonEditorProvider button;
    BackButtonService service{button};
};

struct StackCase {
    const char* steps;  // "+x" registers x, "-x" unregisters it
    const char* stack;  // bottom first
};

// Each row replays its steps, compares the whole stack and then clicks once. Registering twice
// keeps the old place, while leaving and coming back puts the handler on top, so "+a +b -a +a"
// ends as "ba".
TEST_F(BackButtonServiceTest, ThePressGoesToTheTopOfTheStackOnly) {
    const StackCase cases[] = {
        {"", ""},
        {"+a", "a"},
        {"+a +b", "ab"},
        {"+a +b +c", "abc"},
        {"+a +b +a", "ab"},       // already registered: nothing moves
        {"+a +b +c +a +b", "abc"},
        {"+a +b +c -b", "ac"},    // from the middle, the others keep their order
        {"+a +b +c -a", "bc"},
        {"+a +b +c -c", "ab"},
        {"+a -a", ""},
        {"-a", ""},               // never registered
        {"+a +b -a -a", "b"},
        {"+a +b -b +b", "ab"},
        {"+a +b -a +a", "ba"},    // once removed, it comes back on top
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.steps);
        // All rows share the fixture's service, so the stack is emptied before each one. This
        // relies on unregistering an absent handler having no effect, which the "-a" row checks
        // too.
        for (char name : std::string("abc")) service.UnRegister(Handler(name));
        pressed.clear();

        std::istringstream steps(test.steps);
        // Steps are split at spaces, so each token is two characters: the sign and the handler's
        // letter.
        for (std::string step; steps >> step;) {
            if (step[0] == '+') service.Register(Handler(step[1]));
            else service.UnRegister(Handler(step[1]));
        }
        EXPECT_EQ(StackNames(), test.stack);

        button.Click();
        const std::string stack = test.stack;
        // The expected receiver is the last letter of the stack, "c" for "abc", and an empty stack
        // must leave the journal empty.
        EXPECT_EQ(pressed, stack.empty() ? "" : stack.substr(stack.size() - 1));
    }
}

TEST_F(BackButtonServiceTest, EachPressReachesTheTopOnce) {
    service.Register(a);
    service.Register(b);
    button.Click();
    button.Click();
    EXPECT_EQ(pressed, "bb");
}

// A popup typically closes itself on back: that press must not fall through to the screen below.
TEST_F(BackButtonServiceTest, AHandlerThatLeavesOnPressTakesOnlyThatPress) {
    service.Register(a);
    service.Register(b);
    // The stack shrinks while the service is still delivering the press. The journal must read "b"
    // after the first click; "ba" there would mean the same press also reached a.
    b.onPress = [&] { service.UnRegister(b); };
    button.Click();
    EXPECT_EQ(pressed, "b");
    button.Click();
    EXPECT_EQ(pressed, "ba");
}

TEST_F(BackButtonServiceTest, AHandlerOpenedByAPressGetsOnlyTheNextPress) {
    service.Register(a);
    // Here the stack grows during delivery. Handler b is on top as soon as a returns, yet it must
    // wait for the second click.
    a.onPress = [&] { service.Register(b); };
    button.Click();
    EXPECT_EQ(pressed, "a");
    button.Click();
    EXPECT_EQ(pressed, "ab");
}

// The inner block destroys the service while the button and the still registered handler live on,
// so a later click must find no subscription left to call.
TEST(BackButtonServiceLifetimeTest, PressesAfterTheServiceIsGoneReachNoOne) {
    std::string pressed;
    NamedHandler a{"a", pressed};
    BackButtonEditorProvider button;
    {
        BackButtonService service{button};
        service.Register(a);
    }
    button.Click();
    EXPECT_EQ(pressed, "");
}

// The counts are running totals written as digits, so "0110" gives "0122": one press for each
// frame with a release, even when such frames follow each other.
TEST(BackButtonSourceTest, TheKeySourceFiresOncePerFrameInWhichTheKeyWasReleased) {
    struct Case {
        const char* frames;  // per frame: '1' the key was released that frame, '0' not
        const char* presses;  // presses seen after each frame
    };
    // A held key reports no release, so holding never repeats.
    const Case cases[] = {
        {"0000", "0000"},
        {"1000", "1111"},
        {"0100", "0111"},
        {"1111", "1234"},
        {"1001", "1112"},
        {"0110", "0122"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.frames);
        FrameScheduler clock;
        bool released = false;
        BackButtonAndroidAndWebGlSource source(clock, [&] { return released; });
        int presses = 0;
        auto subscription = source.PressedObservable().Subscribe([&] { ++presses; });
        std::string seen;
        for (const char* f = test.frames; *f; ++f) {
            // Set before the tick, because the source asks the lambda for the key state as the
            // frame runs.
            released = *f == '1';
            clock.Tick(1.0 / 60);
            // One digit per frame works only while the total stays below 10; the longest row has
            // four frames.
            seen += static_cast<char>('0' + presses);
        }
        EXPECT_EQ(seen, test.presses);
    }
}

TEST(BackButtonSourceTest, ALongFrameStillCountsAsOnePress) {
    FrameScheduler clock;
    BackButtonAndroidAndWebGlSource source(clock, [] { return true; });
    int presses = 0;
    auto subscription = source.PressedObservable().Subscribe([&] { ++presses; });
    // One tick is one frame whatever its length, so two seconds with the key reported as released
    // still make one press, not one per 1/60 s.
    clock.Tick(2.0);
    EXPECT_EQ(presses, 1);
}

TEST(BackButtonSourceTest, TheKeySourceDrivesTheService) {
    FrameScheduler clock;
    bool released = false;
    BackButtonAndroidAndWebGlSource source(clock, [&] { return released; });
    BackButtonService service(source);
    std::string pressed;
    NamedHandler a{"a", pressed}, b{"b", pressed};
    service.Register(a);
    service.Register(b);
    // The first frame runs with no release and must reach nobody; only then is the flag raised for
    // the second.
    clock.Tick(1.0 / 60);
    EXPECT_EQ(pressed, "");
    released = true;
    clock.Tick(1.0 / 60);
    EXPECT_EQ(pressed, "b");
}

TEST(BackButtonSourceTest, TheIosSourceNeverFires) {
    FrameScheduler clock;
    BackButtonIosSource source;
    BackButtonService service(source);
    std::string pressed;
    NamedHandler a{"a", pressed};
    service.Register(a);
    int events = 0;
    // Values, errors and the end of the stream all add to the same counter, so zero means the
    // stream stays silent and open.
    auto subscription = source.PressedObservable().Subscribe([&] { ++events; }, [&](std::exception_ptr) { ++events; },
                                                             [&] { ++events; });
    clock.Advance(5.0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(pressed, "");
}

TEST(BackButtonSourceTest, TheEditorButtonFiresOnEachClick) {
    BackButtonEditorProvider button;
    int presses = 0;
    auto subscription = button.PressedObservable().Subscribe([&] { ++presses; });
    // Subscribing alone must not deliver anything; only later clicks count.
    EXPECT_EQ(presses, 0);
    button.Click();
    button.Click();
    EXPECT_EQ(presses, 2);
}

}  // namespace
}  // namespace td
