// The shipped sounds as the game reads them: the index, each file through the real decoder, and
// the properties the players rely on (seamless loops, effects well under full scale, even loudness).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/sfx/SoundBank.h"
#include "audio/sfx/SoundNames.h"
#include "engine/audio/ClipLoader.h"

namespace td {
namespace {

const std::string SoundsDir = TD_SOUNDS_DIR;

// Full scale, 1, is 0 dB and half of it about -6 dB. The floor keeps log10 away from zero, so
// digital silence reads as -180 dB.
double Decibels(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

struct Measures {
    double peak = 0.0;  // full scale 1
    double rms = 0.0;
};

// Dividing by 32768 maps 16-bit samples to -1 up to just under 1. All channels are measured
// together. A clip without samples gives a NaN rms, which fails any comparison made with it.
Measures Measure(const AudioClip& clip) {
    Measures m;
    double sum = 0.0;
    for (auto s : clip.Samples()) {
        const double v = s / 32768.0;
        m.peak = std::max(m.peak, std::abs(v));
        sum += v * v;
    }
    m.rms = std::sqrt(sum / static_cast<double>(clip.Samples().size()));
    return m;
}

// One channel of a clip, as doubles.
std::vector<double> Channel(const AudioClip& clip, int channel) {
    std::vector<double> out;
    out.reserve(clip.FrameCount());
    // Samples are interleaved by frame: in a stereo clip, channel 1 of frame 3 is sample 3 * 2 + 1
    // = 7.
    for (std::size_t i = 0; i < clip.FrameCount(); ++i)
        out.push_back(clip.Samples()[i * clip.Channels() + channel] / 32768.0);
    return out;
}

// The caller keeps from + count within x and count above zero; neither is checked here.
double Rms(const std::vector<double>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class SoundsContentTest : public ::testing::Test {
protected:
    // Decoding is the slow part: once for the whole suite.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed to decode
        index = std::make_unique<SoundIndex>(SoundIndex::ReadFile(SoundsDir + "/index.json"));
        // Decoded whole because the tests read every sample. A clip that comes back null still
        // gets its entry, and the tests assert on it before use.
        for (auto& [name, entry] : index->Entries())
            clips[name] = LoadClipFromFile(SoundsDir + "/" + entry.file, ClipLoad::Whole);
    }
    static void TearDownTestSuite() {
        clips.clear();
        index.reset();
    }

    // Shared by all tests of the suite, which should only read it. Indexing clips with an unknown
    // name adds a null entry that later tests would then meet.
    static inline std::unique_ptr<SoundIndex> index;
    static inline std::map<std::string, std::shared_ptr<AudioClip>> clips;
};

TEST_F(SoundsContentTest, TheIndexListsExactlyTheSoundsTheCodeNames) {
    // Comparing whole sets catches both a sound the code names without an entry and an entry no
    // code names.
    std::set<std::string> expected;
    for (auto name : SoundNames::Music) expected.emplace(name);
    for (auto name : SoundNames::Effects) expected.emplace(name);
    const auto names = index->Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // The loudness test below tells effects from music by this flag alone, so a wrong flag would
    // put a sound in the wrong group there.
    for (auto name : SoundNames::Music) EXPECT_TRUE(index->Find(name)->loop) << name;
    for (auto name : SoundNames::Effects) EXPECT_FALSE(index->Find(name)->loop) << name;
}

TEST_F(SoundsContentTest, EveryEntryDecodesToItsListedDuration) {
    for (auto& [name, entry] : index->Entries()) {
        SCOPED_TRACE(name);
        const auto& clip = clips[name];
        ASSERT_NE(clip, nullptr);
        // Two milliseconds of tolerance, which would be 88 frames at 44100 Hz.
        EXPECT_NEAR(clip->Duration(), entry.duration, 0.002);
        // A file can decode to the right length and still be silent; this catches it.
        EXPECT_GT(Measure(*clip).rms, 0.0);
    }
}

// The mixer blends a loop's last frame into its first; a step there larger than the music's own
// steps, or a quiet edge (a fade), would be heard once per lap.
TEST_F(SoundsContentTest, MusicLoopsWrapWithoutAStepOrAHole) {
    for (auto name : SoundNames::Music) {
        SCOPED_TRACE(std::string(name));
        const auto& clip = clips[std::string(name)];
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->Duration(), 24.0);
        EXPECT_LE(clip->Duration(), 40.0);
        // Fifty milliseconds counted in frames, 2400 of them at 48000 Hz; Channel has already
        // split the samples, so the channel count plays no part.
        const auto edge = static_cast<std::size_t>(0.05 * clip->SampleRate());
        // Each channel is judged alone, since a click on one side could hide in an average of
        // both.
        for (int c = 0; c < clip->Channels(); ++c) {
            const auto x = Channel(*clip, c);
            const double rms = Rms(x, 0, x.size());
            double largestStep = 0.0;
            // Steps between neighbours inside the loop only; the step from the last frame back to
            // the first is measured separately as the seam.
            for (std::size_t i = 1; i < x.size(); ++i) largestStep = std::max(largestStep, std::abs(x[i] - x[i - 1]));
            const double seam = std::abs(x.front() - x.back());
            // All limits but the next scale with the channel's own loudness: at an rms of 0.1 the
            // seam must stay under 0.025 and each edge must be louder than 0.02.
            EXPECT_LT(seam, 0.25 * rms) << "channel " << c;
            EXPECT_LT(seam, largestStep) << "channel " << c;
            EXPECT_GT(Rms(x, 0, edge), 0.2 * rms) << "channel " << c << " starts quiet";
            EXPECT_GT(Rms(x, x.size() - edge, edge), 0.2 * rms) << "channel " << c << " ends quiet";
        }
    }
}

TEST_F(SoundsContentTest, NothingPeaksAboveMinusOneDecibelAndEffectsAreEquallyLoud) {
    std::vector<double> effectRms;
    for (auto& [name, clip] : clips) {
        SCOPED_TRACE(name);
        ASSERT_NE(clip, nullptr);
        const auto m = Measure(*clip);
        // A peak of -1 dB is about 0.89 of full scale.
        EXPECT_LE(Decibels(m.peak), -1.0);
        if (!index->Find(name)->loop) effectRms.push_back(Decibels(m.rms));
    }
    // minmax_element returns the end iterator for an empty list, and that must not be
    // dereferenced.
    ASSERT_FALSE(effectRms.empty());
    const auto [quietest, loudest] = std::minmax_element(effectRms.begin(), effectRms.end());
    // Four decibels is a ratio of about 1.58 in level: effects at -22 and -18 dB just pass.
    EXPECT_LE(*loudest - *quietest, 4.0) << "effects from " << *quietest << " to " << *loudest << " dB RMS";
}

TEST_F(SoundsContentTest, EffectsStartAndEndNearSilence) {
    for (auto name : SoundNames::Effects) {
        SCOPED_TRACE(std::string(name));
        const auto& clip = clips[std::string(name)];
        ASSERT_NE(clip, nullptr);
        // The ends are read from the first channel but held against the peak of all channels: with
        // a peak of 0.5, both must be under 0.025.
        const auto peak = Measure(*clip).peak;
        const auto x = Channel(*clip, 0);
        EXPECT_LT(std::abs(x.front()), 0.05 * peak);
        EXPECT_LT(std::abs(x.back()), 0.05 * peak);
    }
}

}  // namespace
}  // namespace td
