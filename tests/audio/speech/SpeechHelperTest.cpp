/*
 * Checks how element ids become spoken text, how random praise is picked, and how the language
 * changer steps through the languages. The localisation is filled from small PO texts built in
 * memory, and a recording service collects what would be spoken, so no voice engine is needed. The
 * praise tests pass in their own random generator, either seeded or pinned to its bounds, to keep
 * the outcome repeatable.
 */
#include "audio/speech/SpeechHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/speech/LanguageChanger.h"
#include "engine/core/Log.h"

namespace td {
namespace {

using Lines = std::vector<std::string>;

// Each pair becomes a msgid line, a msgstr line and a blank line. The strings go in unescaped, so
// they must contain no quotes or backslashes.
std::string Po(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string text;
    for (auto& [id, str] : entries) text += fmt::format("msgid \"{}\"\nmsgstr \"{}\"\n\n", id, str);
    return text;
}

class RecordingSpeech final : public ISpeechService {
public:
    void Speak(const std::string& text) override { said.push_back(text); }
    // The prefix makes this overload visible: a test expecting the bare text fails if the speech
    // went through a source.
    void Speak(const std::string& text, IAudioSource*) override { said.push_back("through a source: " + text); }
    // Hands the text straight back without adding it to the record.
    Observable<std::string> SpeakObservable(const std::string& text) override {
        return Observable<std::string>::Return(text);
    }
    Lines said;
};

class SpeechTermsTest : public testing::Test {
protected:
    // Russian has only the cow, so its other terms must come from English. Terms 0 and 6 sit just
    // outside the praise range, so that a pick one off either end shows up as a WRONG text.
    SpeechTermsTest() {
        localization.AddLanguage("en", "English",
                                 Po({{"speech_cow", "Cow"}, {"speech_3", "Three"}, {"compliment_kid_1", "Great!"},
                                     {"compliment_kid_2", "Well done!"}, {"compliment_kid_3", "Super!"},
                                     {"compliment_kid_4", "Bravo!"}, {"compliment_kid_5", "Yes!"},
                                     {"compliment_kid_0", "WRONG 0"}, {"compliment_kid_6", "WRONG 6"}}));
        localization.AddLanguage("ru", "Русский", Po({{"speech_cow", "Корова"}}));
    }
    Localization localization;
};

TEST_F(SpeechTermsTest, AnElementIsSpokenByItsSpeechTermInTheCurrentLanguage) {
    LogCapture log;
    struct Case {
        const char* language;
        const char* elementId;
        const char* expected;
    } cases[] = {
        {"en", "cow", "Cow"},         {"ru", "cow", "Корова"},
        {"ru", "3", "Three"},         // the default language's text
        {"en", "horse", "speech_horse"},  // whatever the localisation gives for a missing term
        {"en", "Cow", "speech_Cow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.language, c.elementId));
        // Set for each case, because the localisation is shared and keeps the language of the case
        // before.
        localization.SetCurrentLanguage(c.language);
        // The id is put after "speech_" with its case unchanged, so "Cow" misses the term that
        // "cow" finds. For "3" in Russian, speech_3 is absent there and the English "Three" is
        // used.
        EXPECT_EQ(SpeechHelper::ElementIdToSpeechText(localization, c.elementId), c.expected);
    }
}

TEST_F(SpeechTermsTest, RandomPraiseIsOneOfTheFiveTermsAndEachComesUp) {
    RecordingSpeech speech;
    Random random(20240601);
    // With even odds, the chance that 500 draws miss one of the five terms is about 5 × 0.8^500,
    // far below 1e-40.
    for (int i = 0; i < 500; ++i) SpeechServiceExtensions::SpeakRandomComplimentKid(speech, localization, random);
    ASSERT_EQ(speech.said.size(), 500u);
    const std::set<std::string> said(speech.said.begin(), speech.said.end());
    // Comparing whole sets catches a missing term as well as a text that should not be there.
    EXPECT_EQ(said, (std::set<std::string>{"Great!", "Well done!", "Super!", "Bravo!", "Yes!"}));
}

// The ends of the range: a generator that always answers its bounds.
class BoundsRandom final : public IRandom {
public:
    explicit BoundsRandom(bool high) : _high(high) {}
    double Value() override { return _high ? 1.0 : 0.0; }
    // Both ends are inclusive, so the high generator returns the maximum itself and not one less.
    int Range(int minInclusive, int maxInclusive) override { return _high ? maxInclusive : minInclusive; }

private:
    bool _high;
};

TEST_F(SpeechTermsTest, RandomPraiseReachesTheFirstAndTheFifthTermOnly) {
    RecordingSpeech speech;
    BoundsRandom low(false), high(true);
    SpeechServiceExtensions::SpeakRandomComplimentKid(speech, localization, low);
    SpeechServiceExtensions::SpeakRandomComplimentKid(speech, localization, high);
    // Complements the 500 draws: here the exact first and last picks are pinned down, in order.
    EXPECT_EQ(speech.said, (Lines{"Great!", "Yes!"}));
}

TEST(LanguageChangerTest, AnnouncesItselfAndCyclesFromTheFirstLanguage) {
    Localization localization;
    localization.AddLanguage("en", "English", "");
    localization.AddLanguage("ru", "Русский", "");
    localization.AddLanguage("de", "Deutsch", "");
    // Has to exist before the changer, whose constructor writes the announcement.
    LogCapture log;
    LanguageChanger changer(localization);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[0].text, "LANGUAGE CHANGER, PRESS 'L' FOR NEXT LANGUAGE");
    Lines seen;
    // Five presses over three languages go past the end once: en, ru, de, then en and ru again.
    for (int i = 0; i < 5; ++i) {
        changer.CycleLanguage();
        seen.push_back(localization.CurrentLanguage().Value());
    }
    EXPECT_EQ(seen, (Lines{"en", "ru", "de", "en", "ru"})) << "the first press selects the first, current or not";
}

TEST(LanguageChangerTest, DoesNothingWithoutLanguages) {
    Localization localization;
    LanguageChanger changer(localization);
    // With no language to wrap round to, the call must simply return and select nothing.
    changer.CycleLanguage();
    EXPECT_TRUE(localization.EnabledLanguages().empty());
}

}  // namespace
}  // namespace td
