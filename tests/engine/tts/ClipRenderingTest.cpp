/*
 * Checks which translated texts get a clip rendered and how those clips are encoded. A small
 * inline catalogue goes through ParsePo into FixedUtterances, whose sorted result is compared with
 * the texts that should and should not be spoken. EncodeOggVorbis is called on made-up samples,
 * and its bytes are compared between calls that differ in one input.
 */
#include "tools/speech/ClipRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace td {
namespace {

TEST(FixedUtterancesTest, TakesTheSpokenTermsAndTheNumbersOnly) {
    const auto po = ParsePo(R"(
msgid ""
msgstr "Language: de\n"

msgid "speech_cow"
msgstr "Kuh"

msgid "speech_cow_2"
msgstr "Kuh"

msgid "compliment_kid_1"
msgstr "Super!"

msgid "complement_12"
msgstr "Toll gemacht"

msgid "task_halves"
msgstr "Finde die passenden Hälften!"

msgid "ui_play"
msgstr "Spielen"

msgid "push_local_remainder_1"
msgstr "Komm spielen!"

msgid "my_speech_cow"
msgstr "Nein"

msgid "speech_pig"
msgstr ""
)");
    const auto texts = FixedUtterances(po);
    // Counts instead of searching, so a duplicate fails too: two ids translate to "Kuh" and must
    // give one entry.
    auto has = [&](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
    for (const char* spoken : {"Kuh", "Super!", "Toll gemacht", "Finde die passenden Hälften!", "0", "7", "42", "100"}) {
        SCOPED_TRACE(spoken);
        EXPECT_EQ(has(spoken), 1);
    }
    // "Nein" shows that the prefix must open the id, and the untranslated speech_pig must yield
    // neither an empty text nor its own id.
    for (const char* unspoken : {"Spielen", "Komm spielen!", "Nein", "", "101", "-1", "speech_pig"}) {
        SCOPED_TRACE(unspoken);
        EXPECT_EQ(has(unspoken), 0);
    }
    // Four distinct texts plus the numbers 0 to 100, so 105 in all.
    EXPECT_EQ(texts.size(), 4u + 101u);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << "the order would change the index between runs";
}

TEST(EncodeOggVorbisTest, RefusesARateItHasNoSetupFor) {
    const std::vector<std::int16_t> samples(1000, 100);
    EXPECT_TRUE(EncodeOggVorbis(samples, 0, 0.3f, 1).empty());
}

TEST(EncodeOggVorbisTest, TheSerialAndTheInputShowInTheBytes) {
    std::vector<std::int16_t> samples(22050);
    // A sawtooth from -2000 to 1999. The subtraction wraps in the unsigned type, and the cast to
    // 16 bits brings it back: i = 0 gives -2000.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 4000 - 2000);
    const auto base = EncodeOggVorbis(samples, 22050, 0.3f, 1);
    ASSERT_GE(base.size(), 4u);
    EXPECT_EQ(std::string(base.begin(), base.begin() + 4), "OggS");
    EXPECT_NE(base, EncodeOggVorbis(samples, 22050, 0.3f, 2));
    // One changed sample out of 22050, with the serial of base, must be enough to alter the
    // output.
    samples[1000] = 30000;
    EXPECT_NE(base, EncodeOggVorbis(samples, 22050, 0.3f, 1));
}

}  // namespace
}  // namespace td
