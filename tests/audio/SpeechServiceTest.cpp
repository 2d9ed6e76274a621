/*
 * Steps a silent speech service by hand through a frame scheduler and compares its log lines and
 * stream events with what a speaking one would have to do. Asking for an utterance does nothing by
 * itself: subscribing logs the line, and the next tick delivers the text and the completion.
 * Ending the subscription before that tick drops both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SpeechService.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace td {
namespace {

using Lines = std::vector<std::string>;

class SpeechServiceTest : public testing::Test {
protected:
    // What a subscriber saw, in order: the texts, then "completed".
    Subscription Watch(const Observable<std::string>& stream) {
        // The callbacks write into the fixture. An error gets its own entry, so an unexpected one
        // shows up in the comparison.
        return stream.Subscribe([this](const std::string& text) { events.push_back(text); },
                                [this](std::exception_ptr) { events.push_back("error"); },
                                [this] { events.push_back("completed"); });
    }

    LogCapture log;
    // Declared before the service that is built on it, since members are constructed in this
    // order.
    FrameScheduler clock;
    SilentSpeechService silent{clock};
    ISpeechService& speech = silent;
    std::vector<std::string> events;
};

TEST_F(SpeechServiceTest, SpeakLogsWhatWouldBeSaid) {
    speech.Speak("Find the cow");
    speech.Speak("Well done", nullptr);
    EXPECT_EQ(log.Lines(), (Lines{"Speech: (silent) 'Find the cow'", "Speech: (silent) 'Well done'"}));
}

TEST_F(SpeechServiceTest, NothingIsSaidBeforeSubscribing) {
    auto stream = speech.SpeakObservable("Find the cow");
    // A whole second passes, so speech that was merely delayed would show as well.
    clock.Advance(1.0);
    EXPECT_TRUE(log.Lines().empty());
}

// The next line of a game waits on this; finishing inside Subscribe would run it too early.
TEST_F(SpeechServiceTest, TheUtteranceEndsOnTheNextFrame) {
    auto subscription = Watch(speech.SpeakObservable("Find the cow"));
    EXPECT_EQ(log.Lines(), (Lines{"Speech: (silent) 'Find the cow'"}));
    EXPECT_TRUE(events.empty()) << "ended inside Subscribe";
    clock.Tick(1.0 / 60);
    EXPECT_EQ(events, (Lines{"Find the cow", "completed"}));
    // More time after the completion must bring neither a second event nor a second log line.
    clock.Advance(1.0);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(log.Lines().size(), 1u) << "said more than once";
}

TEST_F(SpeechServiceTest, EachSubscriptionSpeaksAgain) {
    auto stream = speech.SpeakObservable("Again");
    auto first = Watch(stream);
    auto second = Watch(stream);
    // One tick finishes both utterances, the first subscriber's text and completion before the
    // second's.
    clock.Tick(1.0 / 60);
    EXPECT_EQ(log.Lines(), (Lines{"Speech: (silent) 'Again'", "Speech: (silent) 'Again'"}));
    EXPECT_EQ(events, (Lines{"Again", "completed", "Again", "completed"}));
}

TEST_F(SpeechServiceTest, EndingTheSubscriptionFirstDeliversNothing) {
    auto subscription = Watch(speech.SpeakObservable("Find the cow"));
    // The line was already logged on subscribing; only the delivery still waiting for the next
    // frame is cancelled.
    subscription.Dispose();
    clock.Advance(1.0);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace td
