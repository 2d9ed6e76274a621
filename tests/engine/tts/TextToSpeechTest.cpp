/*
 * Covers the parts of text to speech that need no real synthesiser: choosing a voice, the engine
 * that speaks nothing, and cutting silence off samples. FindVoice is inherited from the engine
 * interface and works on what Voices returns, so a stub with a fixed list is enough to drive it.
 * The null engine is observed through its events, which must come from Update and not from the
 * call that caused them. TrimSilence is a plain function that shortens a sample vector in place.
 */
#include "engine/tts/TextToSpeech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tts/EspeakSynthesiser.h"

namespace td {
namespace {

// An engine that reports a fixed list, to try the lookup on.
class ListedEngine final : public ITextToSpeechEngine {
public:
    explicit ListedEngine(std::vector<TtsVoice> voices) : _voices(std::move(voices)) {}
    void ReloadVoices() override {}
    const std::vector<TtsVoice>& Voices() const override { return _voices; }
    // The lookup never speaks, so this does nothing and returns the same id for each call.
    UtteranceId Speak(const std::string&, const std::optional<TtsVoice>&, float, float, float) override { return 0; }
    void Update() override {}

private:
    std::vector<TtsVoice> _voices;
};

// The requested language is tried first, then the fallback, and each takes the first listed voice
// whose language is equal to it, including case. If neither has a voice the result is empty, and
// so is an empty fallback's.
TEST(FindVoiceTest, MatchesTheLanguageExactlyAndFallsBackToEnglish) {
    const std::vector<TtsVoice> voices = {
        {"Frisian", "frr", "frr"},          {"English (Great Britain)", "en", "en-GB"},
        {"English (America)", "en", "en-US"}, {"French (Belgium)", "fr", "fr-BE"},
        {"French (France)", "fr", "fr-FR"},
    };
    struct Case {
        const char* language;
        const char* fallback;
        std::vector<TtsVoice> voices;
        std::optional<std::string> expected;
    } cases[] = {
        {"fr", "en", voices, "French (Belgium)"},  // the first listed: engines put their preferred one first
        {"en", "en", voices, "English (Great Britain)"},
        {"fr", "en", {voices[0], voices[2]}, "English (America)"},  // "frr" is not French
        {"de", "en", voices, "English (Great Britain)"},
        {"en-GB", "fr", voices, "French (Belgium)"},  // a culture is not a language name
        {"EN", "fr", voices, "French (Belgium)"},
        {"it", "de", voices, std::nullopt},
        {"it", "", voices, std::nullopt},
        {"", "en", voices, "English (Great Britain)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} else {}", c.language, c.fallback));
        ListedEngine engine(c.voices);
        const auto found = engine.FindVoice(c.language, c.fallback);
        // Must stop the test on a mismatch: the branch below reads c.expected, which is only valid
        // when both sides hold a value.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->name, *c.expected);
        }
    }
}

// The region matters only if the language's first voice has a culture without one. For Portuguese
// the first is plain "pt", so BR moves the choice to "pt-BR"; for English the first is already
// "en-GB", so US changes nothing.
TEST(FindVoiceTest, ARegionPicksAmongTheVoicesOfALanguageWhoseFirstNamesNone) {
    const std::vector<TtsVoice> voices = {
        {"Portuguese (Portugal)", "pt", "pt"},          {"Portuguese (Brazil)", "pt", "pt-BR"},
        {"English (Great Britain)", "en", "en-GB"},     {"English (America)", "en", "en-US"},
        {"Chinese (Mandarin)", "zh", "cmn"},
    };
    struct Case {
        const char* language;
        const char* region;
        const char* expected;
    } cases[] = {
        {"pt", "BR", "Portuguese (Brazil)"},
        {"pt", "", "Portuguese (Portugal)"},
        {"pt", "AO", "Portuguese (Portugal)"},       // no voice of the region: the first
        {"en", "US", "English (Great Britain)"},     // the engine's first names a region: it stands
        {"zh", "CN", "Chinese (Mandarin)"},
        {"it", "IT", "English (Great Britain)"},     // the fallback
    };
    ListedEngine engine(voices);
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} in {}", c.language, c.region));
        const auto found = engine.FindVoice(c.language, "en", c.region);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->name, c.expected);
    }
}

// Writes the three kinds of notice into one list, so that a test can check their order across
// kinds and not only how many came.
class NullEngineTest : public testing::Test {
protected:
    NullEngineTest() {
        subscriptions += engine.VoicesReady().Subscribe([this] { events.push_back("voices"); });
        subscriptions += engine.Synthesised().Subscribe(
            [this](const TtsSynthesised& done) { events.push_back(fmt::format("done {}", done.id)); });
        subscriptions += engine.Failed().Subscribe(
            [this](const TtsFailure& failure) { events.push_back(fmt::format("failed {}", failure.id)); });
    }
    NullTextToSpeechEngine engine;
    std::vector<std::string> events;
    Subscriptions subscriptions;
};

// Both calls only queue work. The next Update reports the voices first, then the failures in the
// order of the Speak calls, and clears the queue, so a further Update adds nothing.
TEST_F(NullEngineTest, HasNoVoicesAndFailsEachUtteranceAtTheNextUpdate) {
    engine.ReloadVoices();
    const auto first = engine.Speak("Cow", std::nullopt);
    const auto second = engine.Speak("Pig", TtsVoice{"x", "en", "en"});
    EXPECT_NE(first, second);
    EXPECT_TRUE(events.empty()) << "a notice inside Speak or ReloadVoices";
    engine.Update();
    EXPECT_EQ(events, (std::vector<std::string>{"voices", fmt::format("failed {}", first),
                                                fmt::format("failed {}", second)}));
    EXPECT_TRUE(engine.Voices().empty());
    engine.Update();
    EXPECT_EQ(events.size(), 3u) << "reported twice";
}

// Speaking from inside a notice adds to the queue while Update is working through it. The new
// utterance has to wait for the next Update; otherwise a handler that keeps asking could hold
// Update in an endless loop.
TEST_F(NullEngineTest, AnUtteranceAskedFromANoticeFailsAtTheUpdateAfter) {
    subscriptions += engine.Failed().Subscribe([this](const TtsFailure& failure) {
        // Limited to the first id, since answering each failure with a new utterance would never
        // end. Ids start at 1, so this one becomes 2.
        if (failure.id == 1) engine.Speak("again", std::nullopt);
    });
    engine.Speak("Cow", std::nullopt);
    engine.Update();
    EXPECT_EQ(events, (std::vector<std::string>{"failed 1"}));
    engine.Update();
    EXPECT_EQ(events, (std::vector<std::string>{"failed 1", "failed 2"}));
}

// Each end keeps its own quiet up to 10 ms: 100 + 50 + 200 samples shrink to 10 + 50 + 10, while 3
// + 50 + 4 stay whole. Samples without any sound shrink to nothing.
TEST(TrimSilenceTest, KeepsTenMillisecondsAroundTheSound) {
    const int rate = 1000;  // 10 ms = 10 samples
    struct Case {
        const char* name;
        int leading, sound, trailing;
        std::size_t expected;
    } cases[] = {
        {"long quiet ends", 100, 50, 200, 10 + 50 + 10},
        {"short quiet ends", 3, 50, 4, 3 + 50 + 4},
        {"no quiet", 0, 50, 0, 50},
        {"only quiet", 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The quiet is positive before the sound and negative after it, so the level has to be
        // compared by magnitude.
        std::vector<std::int16_t> samples(c.leading, 20);  // below the silence level, not zero
        samples.insert(samples.end(), c.sound, 5000);
        samples.insert(samples.end(), c.trailing, -20);
        TrimSilence(samples, rate);
        ASSERT_EQ(samples.size(), c.expected);
        // In the case of only quiet the vector is empty by now, and indexing it would be out of
        // range.
        if (c.sound > 0) {
            EXPECT_EQ(samples[std::min(c.leading, 10)], 5000);
            // The last loud sample sits just before the kept tail. For the first case that is 70 -
            // 1 - 10 = 59, the end of the sound at 10 to 59.
            EXPECT_EQ(samples[samples.size() - 1 - std::min(c.trailing, 10)], 5000);
        }
    }
}

}  // namespace
}  // namespace td
