/*
 * Drives the scratch view with positions and lifts pushed in by hand. A move stamps the brush into
 * a small mask whose red channel says how far each texel is uncovered; a lift compares the share
 * of texels at 255 with the share needed to win and answers true or false. True completes the run,
 * an interruption fails it, and either way the view lets go of its input but keeps the mask. The
 * cover texture is the mask turned round, opaque where red is 0, and is what the view draws. Some
 * tests skip the input and call the stamp or the fill check directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameSignals.h"
#include "engine/scene/Ui.h"
#include "games/scratch/views/RawImageScratch.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/scratch/views/ScratchTestSupport.h"

namespace td {
namespace {

using Brush = RawImageScratch::Brush;

// A 1000 × 700 picture filling a 1000 × 700 screen at canvas scale 1: mask texel (x, y) sits
// under the bottom-left screen point ((x + 0.5) × 20, (y + 0.5) × 20).
class ScratchViewTest : public ::testing::Test {
protected:
    // Layout comes last, when every rectangle is in place, because stamps are mapped through the
    // laid-out picture. A test that changes the screen size has to call LayOut again.
    ScratchViewTest() {
        root.AddComponent<Canvas>().referenceResolution = {1000, 700};
        root.AddComponent<RectTransform>();
        picture = &root.CreateChild("Picture");
        picture->AddComponent<RectTransform>().sizeDelta = {1000, 700};
        image = &picture->AddComponent<Image>();
        scratch = &picture->AddComponent<RawImageScratch>();
        scratch->Init(bus, input);
        LayOut({1000, 700});
    }

    void LayOut(Vec2 screen) { LayoutCanvases(root, screen); }
    // Texel (10, 10) gives (210, 210), the middle of its 20 × 20 cell, so a rounding error cannot
    // push the stamp into a neighbour.
    static Vec2 TexelCentre(int x, int y) { return {(x + 0.5f) * 20, (y + 0.5f) * 20}; }

    // Begins a run and sorts its outcomes into answers, errors and completed. The caller holds the
    // returned subscription for as long as the run is wanted, since disposing of it ends the run.
    Subscription Start(int width = 1000, int height = 700) {
        auto sprite = testing::MakePicture(width, height);
        image->sprite = sprite;
        return scratch->CreateScratchCompletedEventObservable(sprite).Subscribe(
            [this](bool revealed) { answers.push_back(revealed); },
            [this](std::exception_ptr e) {
                // The message inside an exception_ptr can only be read by throwing it again and
                // catching it.
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                    errors.push_back(ex.what());
                }
            },
            [this] { completed = true; });
    }

    // A texel is four bytes with red first, hence the steps of four.
    int Count(std::uint8_t red) const {
        int n = 0;
        const auto& mask = scratch->MaskTexture()->Pixels();
        for (size_t i = 0; i < mask.size(); i += 4) n += mask[i] == red ? 1 : 0;
        return n;
    }
    // Which texels are fully revealed does not matter to the fill check; memory order will do.
    void SetRed(int fullyRevealed, std::uint8_t rest) {
        // Writes the bytes directly, past the brush; i / 4 turns a byte offset into a texel
        // number.
        auto& mask = scratch->MaskTexture()->Pixels();
        for (size_t i = 0; i < mask.size(); i += 4) mask[i] = static_cast<int>(i / 4) < fullyRevealed ? 255 : rest;
    }
    // False only when neither stream has an observer, so it shows that a run let go of both.
    bool InputWatched() const { return input.moving.HasObservers() || input.released.HasObservers(); }

    Node root;
    // These three point into the tree under root and own nothing: once the picture's node is
    // destroyed they must not be used.
    Node* picture = nullptr;
    Image* image = nullptr;
    RawImageScratch* scratch = nullptr;
    testing::DeclaredSignalBus bus;
    testing::HandInput input;
    std::vector<bool> answers;
    std::vector<std::string> errors;
    bool completed = false;
};

TEST_F(ScratchViewTest, EachRunMakesAFreshCoveredMaskOfATwentiethOfThePicture) {
    struct Case {
        int width, height, maskWidth, maskHeight;
    };
    // Sizes are divided by 20 and rounded down: 1030 gives 51 and 719 gives 35. The width of 19
    // would give 0, so it is raised to 1.
    const Case cases[] = {{1000, 700, 50, 35}, {1030, 719, 51, 35}, {2048, 2048, 102, 102}, {19, 30, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // This sets the old mask to 255 throughout, so a texel carried into the next run would
        // fail the check for 0. The first case has no mask yet.
        if (scratch->MaskTexture()) scratch->OpenAllImage();  // the old mask is dropped, not reused
        auto run = Start(c.width, c.height);
        const auto& mask = scratch->MaskTexture();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->Width(), c.maskWidth);
        EXPECT_EQ(mask->Height(), c.maskHeight);
        const auto& px = mask->Pixels();
        for (size_t i = 0; i < px.size(); i += 4) {
            ASSERT_EQ(px[i], 0) << "texel " << i / 4;
            ASSERT_EQ(px[i + 1], 0);
            ASSERT_EQ(px[i + 2], 0);
            ASSERT_EQ(px[i + 3], 255);
        }
    }
}

TEST_F(ScratchViewTest, AFaintBrushTexelRevealsOnlyOnTheSecondPass) {
    // A stamp adds twice the brush strength: 0.3 gives 0.6, or 153 of 255, and a second pass
    // reaches the cap of 255. Only then does the texel count, and one of 50 × 35 = 1750 is exactly
    // the share asked for.
    scratch->brush = Brush::Uniform(1, 1, 0.3f);
    auto run = Start();
    const float oneTexel = 1.0f / 1750;
    scratch->ApplyBrushToMask(TexelCentre(10, 10));
    EXPECT_EQ(scratch->MaskRed(10, 10), 153);  // 0.6
    EXPECT_FALSE(scratch->CheckMaskForFillOfPercent(oneTexel));
    scratch->ApplyBrushToMask(TexelCentre(10, 10));
    EXPECT_EQ(scratch->MaskRed(10, 10), 255);
    EXPECT_TRUE(scratch->CheckMaskForFillOfPercent(oneTexel));
}

TEST_F(ScratchViewTest, AStampAtTheCornerKeepsOnlyThePartOverTheMask) {
    // Centred on texel (0, 0), the 5 × 5 brush keeps its upper right 3 × 3. The 4 × 3 one has its
    // centre at index (2, 1), so 2 × 2 texels remain, each at 2 × 0.25 = 0.5, which rounds to 128.
    const Brush brushes[] = {Brush::SoftRound(5), Brush::Uniform(4, 3, 0.25f)};
    for (const auto& b : brushes) {
        SCOPED_TRACE(::testing::Message() << b.width << " x " << b.height);
        scratch->brush = b;
        auto run = Start();
        scratch->ApplyBrushToMask(TexelCentre(0, 0));
        // The whole mask is scanned, not just the corner, so brush texels that wrapped round to
        // another row or edge would show up as well.
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 35; ++y) {
                const bool under = x < b.width - b.width / 2 && y < b.height - b.height / 2;
                const float red = under ? std::min(2 * b.At(x + b.width / 2, y + b.height / 2), 1.0f) : 0;
                const int expected = static_cast<int>(std::lround(red * 255));
                ASSERT_EQ(scratch->MaskRed(x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F(ScratchViewTest, TheDefaultBrushIsFullInTheMiddleAndSoftAtTheRim) {
    const Brush b = Brush::SoftRound();
    ASSERT_EQ(b.width, 5);
    ASSERT_EQ(b.height, 5);
    EXPECT_FLOAT_EQ(b.At(2, 2), 1.0f);
    EXPECT_NEAR(b.At(0, 0), 0.3f, 1e-5);
    EXPECT_NEAR(b.At(4, 4), 0.3f, 1e-5);
    // One pass reaches 1 from a strength of 0.5 up, because the stamp doubles it; the corners at
    // 0.3 get only 0.6 and need a second pass.
    EXPECT_GT(b.At(1, 2), 0.5f);  // the middle 3 × 3 reveals in one pass
    EXPECT_LT(b.At(0, 2), b.At(1, 2));
}

TEST_F(ScratchViewTest, TheStampLandsUnderTheFingerWhateverTheCanvasScale) {
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 finger;  // bottom-left origin
        // No value means that the stamp must miss: a finger beside the picture may not be pulled
        // to the nearest edge column.
        std::optional<std::pair<int, int>> texel;
    };
    // At scale 1 a texel covers 20 screen units, so (500, 350) falls at 25 and 17.5, texel (25,
    // 17). On the doubled screen it covers 40, so (1990, 1390) falls at 49.75 and 34.75, texel
    // (49, 34).
    const Case cases[] = {
        {"bottom-left", {1000, 700}, {10, 10}, std::pair{0, 0}},
        {"top-right", {1000, 700}, {990, 690}, std::pair{49, 34}},
        {"centre", {1000, 700}, {500, 350}, std::pair{25, 17}},
        {"top-left is the top row", {1000, 700}, {30, 690}, std::pair{1, 34}},
        {"doubled screen, bottom-left", {2000, 1400}, {40, 20}, std::pair{1, 0}},
        {"doubled screen, top-right", {2000, 1400}, {1990, 1390}, std::pair{49, 34}},
        {"left of the picture", {1000, 700}, {-30, 350}, std::nullopt},
        {"right of the picture", {1000, 700}, {1010, 350}, std::nullopt},
    };
    // One texel at full strength turns exactly one mask texel to 255, so the count alone tells a
    // hit from a miss.
    scratch->brush = Brush::Uniform(1, 1, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayOut(c.screen);
        auto run = Start();
        scratch->ApplyBrushToMask(c.finger);
        EXPECT_EQ(Count(255), c.texel ? 1 : 0);
        if (c.texel) {
            EXPECT_EQ(scratch->MaskRed(c.texel->first, c.texel->second), 255);
        }
    }
}

TEST_F(ScratchViewTest, TheFillCheckCountsOnlyFullyRevealedTexels) {
    struct Case {
        int fullyRevealed;
        std::uint8_t rest;
        float p;
        bool passes;
        const char* logged;
    };
    // The limit itself passes: 1575 of 1750 is exactly 90 %, while 1574 is 89.94 % and is logged
    // as 89.9 %. Texels at 254 add nothing, however many there are. A check that passes logs
    // nothing.
    const Case cases[] = {
        {1575, 0, 0.9f, true, nullptr},
        {1574, 254, 0.9f, false, "Check filling failed, current = 89.9%"},
        {0, 254, 0.0001f, false, "Check filling failed, current = 0.0%"},
        {875, 128, 0.5f, true, nullptr},
    };
    auto run = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fullyRevealed << " of 1750");
        SetRed(c.fullyRevealed, c.rest);
        LogCapture log;
        EXPECT_EQ(scratch->CheckMaskForFillOfPercent(c.p), c.passes);
        if (c.logged) {
            // The last line is printed to help on failure, but back() may not be called on an
            // empty log.
            EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back());
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST_F(ScratchViewTest, WithoutAPictureNothingIsScratchedOrDrawn) {
    // No run was started, so there is no mask; even a tiny share must fail here instead of
    // dividing by zero texels or passing.
    EXPECT_FALSE(scratch->CheckMaskForFillOfPercent(0.0001f));
    scratch->OpenAllImage();
    scratch->ApplyBrushToMask({500, 350});
    EXPECT_EQ(scratch->MaskTexture(), nullptr);
    std::vector<Geometry> drawn;
    scratch->Collect(drawn, {{1000, 700}, nullptr, {0, 0, 1000, 700}, 1});
    EXPECT_TRUE(drawn.empty());
}

TEST_F(ScratchViewTest, ALiftWithNothingScratchedAnswersFalseAndTheRunGoesOn) {
    LogCapture log;
    auto run = Start();
    input.released.OnNext({});
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("Check filling failed, current = 0.0%"));
    input.moving.OnNext(TexelCentre(3, 3));
    input.released.OnNext({});
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The run took this stamp after the first false answer, so a failed check leaves the input
    // connected.
    EXPECT_EQ(scratch->MaskRed(3, 3), 255);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(InputWatched());
}

TEST_F(ScratchViewTest, EnoughUncoveredAnswersTrueOnceAndEndsTheRun) {
    // Half of 1750 is 875, and the 900 texels rubbed below pass it. Moves never check: otherwise
    // the run would have ended at the 875th and left fewer than 900 uncovered.
    scratch->FillPercentToWin = 0.5f;
    scratch->brush = Brush::Uniform(1, 1, 1.0f);
    auto run = Start();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 50; ++x) input.moving.OnNext(TexelCentre(x, y));  // 900 of 1750
    input.released.OnNext({});
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(completed);
    EXPECT_FALSE(InputWatched());
    // Row 30 lies above the 18 rubbed rows, so a stamp that still got through would be visible
    // there.
    input.moving.OnNext(TexelCentre(10, 30));
    input.released.OnNext({});
    EXPECT_EQ(scratch->MaskRed(10, 30), 0);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(Count(255), 900);  // the mask keeps its state
}

TEST_F(ScratchViewTest, AThrowingHandlerForTrueStillEndsTheRunAndGetsItsErrorBack) {
    auto sprite = testing::MakePicture(1000, 700);
    bool done = false;
    auto run = scratch->CreateScratchCompletedEventObservable(sprite).Subscribe(
        [](bool revealed) {
            if (revealed) throw std::logic_error("handler broke");
        },
        {}, [&] { done = true; });
    scratch->OpenAllImage();
    // The handler's exception travels back through OnNext to whoever reported the lift, yet
    // completion and the release of the input still take place.
    EXPECT_THROW(input.released.OnNext({}), std::logic_error);
    EXPECT_TRUE(done);
    EXPECT_FALSE(InputWatched());
}

TEST_F(ScratchViewTest, AnInterruptionFailsTheRunOnceAndKeepsTheMask) {
    scratch->brush = Brush::Uniform(1, 1, 1.0f);
    auto run = Start();
    input.moving.OnNext(TexelCentre(7, 8));
    bus.Fire(GameInterruptedSignal{});
    // The second signal finds the run already failed and must not add another error.
    bus.Fire(GameInterruptedSignal{});
    EXPECT_EQ(errors, std::vector<std::string>{"back button pressed"});
    EXPECT_FALSE(completed);
    EXPECT_FALSE(InputWatched());
    input.released.OnNext({});
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(scratch->MaskRed(7, 8), 255);
}

TEST_F(ScratchViewTest, UnsubscribingEndsTheInputAndTheInterruptionWatch) {
    auto run = Start();
    // Unlike an interruption, this end is silent: neither an answer nor an error follows.
    run.Dispose();
    EXPECT_FALSE(InputWatched());
    bus.Fire(GameInterruptedSignal{});
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScratchViewTest, ADestroyedViewStopsPolling) {
    auto run = Start();
    // The subscription is still held here, so only the destruction of the view can have stopped
    // the input. From here on just the input may be looked at.
    picture->DetachFromParent().reset();
    EXPECT_FALSE(InputWatched());
}

TEST_F(ScratchViewTest, TheCoverHidesWhatIsCoveredAndUploadsOncePerStamp) {
    scratch->brush = Brush::Uniform(1, 1, 0.3f);
    auto run = Start();
    // Both references reach into the current run's textures, so they are last read before Start is
    // called again below.
    const auto& mask = scratch->MaskTexture()->Pixels();
    const auto& cover = scratch->CoverTexture()->Pixels();
    auto coverMatchesMask = [&] {
        for (size_t i = 0; i < mask.size(); i += 4)
            if (cover[i + 3] != 255 - mask[i]) return false;
        return true;
    };
    EXPECT_TRUE(coverMatchesMask());
    // One step of each version per stamp means one upload of each texture, whatever the stamp
    // changed.
    const auto maskVersion = scratch->MaskTexture()->Version(), coverVersion = scratch->CoverTexture()->Version();
    // Rows are counted from the bottom but stored from the top, so row 34 of 35 is the first in
    // memory. Red 153 leaves the cover an alpha of 102.
    scratch->ApplyBrushToMask(TexelCentre(0, 34));  // the picture's top-left texel
    EXPECT_EQ(scratch->MaskTexture()->Version(), maskVersion + 1);
    EXPECT_EQ(scratch->CoverTexture()->Version(), coverVersion + 1);
    EXPECT_EQ(cover[3], 255 - 153);  // drawn at the quad's top-left: the first texel in memory
    EXPECT_TRUE(coverMatchesMask());

    std::vector<Geometry> drawn;
    // Deliberately not the laid-out rectangle: the corners must follow the one passed in, from
    // (100, 50) to (100 + 800, 50 + 560), and the opacity of 0.5 must reach the vertex colour.
    const Rect onScreen{100, 50, 800, 560};
    scratch->Collect(drawn, {{1000, 700}, nullptr, onScreen, 0.5f});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, scratch->CoverTexture());
    ASSERT_EQ(drawn[0].vertices.size(), 4u);
    EXPECT_EQ(drawn[0].vertices[0].position, (Vec2{100, 50}));
    EXPECT_EQ(drawn[0].vertices[0].uv, (Vec2{0, 0}));
    EXPECT_EQ(drawn[0].vertices[2].position, (Vec2{900, 610}));
    EXPECT_EQ(drawn[0].vertices[2].uv, (Vec2{1, 1}));
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].color.a, 0.5f);
    EXPECT_EQ(drawn[0].indices.size(), 6u);

    image->enabled = false;  // the picture is loading: no cover either
    drawn.clear();
    scratch->Collect(drawn, {{1000, 700}, nullptr, onScreen, 1});
    EXPECT_TRUE(drawn.empty());
    image->enabled = true;

    scratch->OpenAllImage();
    EXPECT_EQ(Count(255), 1750);
    EXPECT_TRUE(coverMatchesMask());
    // A cover with nothing left to hide is not drawn (the picture's pop after a win rescales it).
    scratch->Collect(drawn, {{1000, 700}, nullptr, onScreen, 1});
    EXPECT_TRUE(drawn.empty());
    auto next = Start();
    scratch->Collect(drawn, {{1000, 700}, nullptr, onScreen, 1});
    EXPECT_EQ(drawn.size(), 1u) << "the next picture's cover is drawn again";
}

}  // namespace
}  // namespace td
