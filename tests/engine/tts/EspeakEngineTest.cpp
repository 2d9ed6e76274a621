// The real espeak-ng engine. Its worker is a real thread, so these tests poll Update in a bounded
// loop instead of stepping virtual time; they are the only tests that do.
#include "engine/tts/EspeakTextToSpeechEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"

namespace td {
namespace {

using Clock = std::chrono::steady_clock;

// Subscribes in the constructor, before a test can ask for anything, so no notice is missed. The
// handlers only record, and the tests read the records after polling.
class EspeakEngineTest : public testing::Test {
protected:
    EspeakEngineTest() {
        subscriptions += engine.VoicesReady().Subscribe([this] { ++voicesReady; });
        subscriptions += engine.Synthesised().Subscribe([this](const TtsSynthesised& done) { spoken.push_back(done); });
        subscriptions += engine.Failed().Subscribe([this](const TtsFailure& failure) { failed.push_back(failure); });
    }

    // Update until `done` or the deadline; the count of Update calls it took.
    int PollUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        // The condition is tested before the first Update, so one that already holds returns 0.
        // Running out of time returns normally as well, so callers must assert on what they waited
        // for.
        const auto deadline = Clock::now() + limit;
        int updates = 0;
        while (!done() && Clock::now() < deadline) {
            engine.Update();
            ++updates;
            std::this_thread::yield();
        }
        return updates;
    }

    // Tests that look up a voice call this first, since the voices arrive through a later Update.
    // The count must be exactly 1, so a notice sent twice for one reload fails too.
    void LoadVoices() {
        engine.ReloadVoices();
        PollUntil([this] { return voicesReady > 0; });
        ASSERT_EQ(voicesReady, 1) << "no voices within the time allowed";
    }

    EspeakTextToSpeechEngine engine;
    // Declared after engine and therefore destroyed before it, so the subscriptions go while the
    // engine they came from still exists.
    Subscriptions subscriptions;
    int voicesReady = 0;
    std::vector<TtsSynthesised> spoken;
    std::vector<TtsFailure> failed;
};

TEST_F(EspeakEngineTest, HasAVoiceForEachLanguageOfTheGame) {
    LoadVoices();
    // The expected cultures show the lookup's choices: English stays en-GB although the region is
    // US, Portuguese follows its region to pt-BR, and Chinese is matched by language although its
    // culture is "cmn".
    struct Case {
        const char* language;
        const char* region;   // the game's, for the language
        const char* culture;  // of the voice the game takes
    } cases[] = {{"en", "US", "en-GB"}, {"de", "DE", "de"}, {"fr", "FR", "fr-FR"}, {"es", "ES", "es"},
                 {"ru", "RU", "ru"},    {"it", "IT", "it"}, {"pt", "BR", "pt-BR"}, {"nl", "NL", "nl"},
                 {"pl", "PL", "pl"},    {"tr", "TR", "tr"}, {"uk", "UA", "uk"},    {"zh", "CN", "cmn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The empty fallback keeps a missing language from being hidden by a voice of another one.
        auto voice = engine.FindVoice(c.language, "", c.region);
        ASSERT_TRUE(voice.has_value());
        EXPECT_EQ(voice->language, c.language);
        EXPECT_EQ(voice->culture, c.culture);
    }
}

TEST_F(EspeakEngineTest, AnEnglishPhraseComesBackAsPcmWithoutBlockingUpdate) {
    LoadVoices();
    const auto id = engine.Speak("Well done, you found the cow!", engine.FindVoice("en"));
    // Taken after Speak, so the limit of 5 ms covers Update alone, called while the utterance has
    // most likely not been rendered yet.
    const auto before = Clock::now();
    engine.Update();
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(5)) << "Update waited for the worker";
    // A failure ends the wait too, so an engine error is reported with its message at once instead
    // of after 20 seconds.
    PollUntil([this] { return !spoken.empty() || !failed.empty(); });
    ASSERT_TRUE(failed.empty()) << failed.front().message;
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].id, id);
    const auto& pcm = *spoken[0].pcm;
    EXPECT_EQ(pcm.Channels(), 1);
    EXPECT_EQ(pcm.SampleRate(), 22050);
    EXPECT_GT(pcm.Duration(), 0.8);
    EXPECT_LT(pcm.Duration(), 4.0);
    int loud = 0;
    // Counts samples louder than 1000 in either direction. More than 1000 of them at 22050 Hz is
    // about 45 ms of real sound, which a buffer of the right length but filled with silence would
    // not reach.
    for (auto s : pcm.Samples()) loud += std::abs(static_cast<int>(s)) > 1000;
    EXPECT_GT(loud, 1000) << "silence";
}

TEST_F(EspeakEngineTest, UtterancesComeBackInOrderAndAnUnknownVoiceFails) {
    LoadVoices();
    const auto first = engine.Speak("eins", engine.FindVoice("de"));
    // The language is a real one and only the name is unknown, so this must fail and not slip over
    // to another German voice.
    const auto wrong = engine.Speak("zwei", TtsVoice{"No such voice", "de", "de"});
    const auto third = engine.Speak("drei", std::nullopt);  // espeak's default voice
    // Waits for three outcomes of either kind. The failure in the middle must not stop the third
    // utterance, and the ids show that the two successes kept the order of their Speak calls.
    PollUntil([this] { return spoken.size() + failed.size() == 3; });
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0].id, first);
    EXPECT_EQ(spoken[1].id, third);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].id, wrong);
    EXPECT_NE(failed[0].message.find("No such voice"), std::string::npos) << failed[0].message;
}

TEST(EspeakEngineLifetimeTest, ClosingWithWorkQueuedDoesNotWait) {
    const auto started = Clock::now();
    {
        // The inner block destroys the engine before the clock is read again, so the measured time
        // includes its destructor with up to 50 sentences still waiting.
        EspeakTextToSpeechEngine engine;
        for (int i = 0; i < 50; ++i)
            engine.Speak("A long sentence that takes the worker a while to say.", std::nullopt);
    }
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2)) << "the queue was worked off before closing";
}

}  // namespace
}  // namespace td
