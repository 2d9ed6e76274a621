// The software renderer's shortcuts must not show: a picture drawn from a cached copy (scaled,
// tinted, faded or turned), or copied without blending because it is opaque, lands on the same
// pixels as the plain draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/render/Renderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"

namespace td {
namespace {

// Side of the square window in pixels. With the fixture's camera one scene unit is 100 pixels, so
// the screen spans 1.6 units, from -0.8 to 0.8 around its centre.
constexpr int kSize = 160;

// A 40x40 picture: colour ramps, and (unless opaque) a soft alpha ramp with a clear rim.
ImageData Picture(bool opaque) {
    // Rows follow one another, four bytes a texel in the order red, green, blue, alpha.
    ImageData image{40, 40, std::vector<std::uint8_t>(40 * 40 * 4)};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            auto* p = &image.rgba[static_cast<size_t>((y * 40 + x) * 4)];
            // No ramp wraps a byte: at x = 39 red reaches 234 and blue falls to 122, and inside
            // the rim alpha runs from 129 at x = 3 to 228 at x = 36. A wrap would put a hard edge
            // in the picture and upset comparisons that allow for small shifts.
            p[0] = static_cast<std::uint8_t>(x * 6);
            p[1] = static_cast<std::uint8_t>(y * 6);
            p[2] = static_cast<std::uint8_t>(200 - x * 2);
            bool rim = x < 3 || y < 3 || x > 36 || y > 36;
            p[3] = opaque ? 255 : rim ? 0 : static_cast<std::uint8_t>(120 + x * 3);
        }
    return image;
}

// A window, a software SDL renderer, the Renderer under test and a scene that starts with a camera
// alone. The camera stays child 0 of _root, so tests clear their pictures by detaching child 1
// until one child is left, and reach the background through Child(0).
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver needs no display, so the tests run on a machine without a screen. The
        // last argument overwrites a value already in the environment.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        _window = SDL_CreateWindow("test", 0, 0, kSize, kSize, 0);
        _sdl = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(_sdl, nullptr) << SDL_GetError();
        _renderer = std::make_unique<Renderer>(_sdl, TD_FONTS_DIR);
        auto& camera = _root.CreateChild("Camera").AddComponent<Camera>();
        // The orthographic size is half the height seen: 0.8 units above and below the centre make
        // 1.6 units over 160 pixels.
        camera.orthographicSize = 0.8f;  // 100 pixels a unit
        camera.background = {0.2f, 0.6f, 0.3f, 1};
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null checks on the window and
    // the SDL renderer below.
    void TearDown() override {
        while (_root.ChildCount() > 0) _root.Child(0).DetachFromParent();
        // The Renderer is built on _sdl, so it has to go before the SDL renderer is destroyed, and
        // that before its window.
        _renderer.reset();
        if (_sdl) SDL_DestroyRenderer(_sdl);
        if (_window) SDL_DestroyWindow(_window);
        SDL_Quit();
    }

    // Appends a picture to the scene, at a position in scene units. At 100 pixels per unit a 40
    // texel picture with scale 1 covers 40 pixels. Each call creates a texture of its own, so two
    // pictures added here with equal pixels still don't share a copy; a test that wants sharing
    // assigns one sprite to both.
    SpriteRenderer& Add(const ImageData& image, Vec2 at, float degrees, Vec2 scale, Color color) {
        auto& node = _root.CreateChild("Sprite");
        node.SetLocalPosition(at);
        node.SetLocalRotation(degrees);
        node.SetLocalScale(scale);
        auto& sprite = node.AddComponent<SpriteRenderer>();
        sprite.sprite = Sprite::FromTexture(_renderer->CreateTexture(ImageData(image)), "picture", 100);
        sprite.color = color;
        return sprite;
    }

    // A canvas (made once) with a plain panel on it.
    Image& AddPanel(Vec2 anchorMin, Vec2 anchorMax, Vec2 size) {
        // The canvas is remembered across calls. A test that detaches it must also set _canvas
        // back to null, or the next panel would be added to a node outside the scene.
        if (!_canvas) {
            _canvas = &_root.CreateChild("Canvas");
            _canvas->AddComponent<Canvas>();
            _canvas->AddComponent<RectTransform>();
        }
        auto& panel = _canvas->CreateChild("Panel");
        auto& rt = panel.AddComponent<RectTransform>();
        // Equal anchors pin the panel to one point and size is its full size; anchors at opposite
        // corners with a size of zero stretch it over the whole canvas.
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.sizeDelta = size;
        return panel.AddComponent<Image>();
    }

    // Draws one frame and returns its pixels. Every call counts as a frame for the renderer, so
    // the number of calls matters in tests about pictures that hold still, and Stats() read
    // afterwards describes this frame.
    std::vector<std::uint8_t> Frame() {
        _renderer->Draw(_root, {kSize, kSize});
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        // Read before presenting, because SDL leaves the contents of the back buffer undefined
        // after SDL_RenderPresent. On a little-endian machine ABGR8888 puts the bytes in the order
        // red, green, blue, alpha, as in Picture.
        EXPECT_EQ(SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kSize * 4), 0);
        SDL_RenderPresent(_sdl);
        return pixels;
    }

    // The largest gap in any single channel of any pixel, not an average: one wrong pixel is
    // enough to fail a bound of 2, while a rounding step everywhere passes. Both frames must have
    // the same size, since only a's length is checked.
    static int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        return worst;
    }

    Node _root{"Scene"};
    // Points into the tree under _root and is null until AddPanel first makes the canvas.
    Node* _canvas = nullptr;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

// A picture drawn one way or another; at: where, off the pixel grid.
struct SpriteCase {
    const char* name;
    float degrees;
    Vec2 scale;
    Color color;
    // In scene units: 5.37 and 3.12 pixels off the centre, so the picture's edges fall between
    // pixels and a copy placed with other rounding would show.
    Vec2 at{0.0537f, -0.0312f};
    bool flip = false;
};

// Gets both ways of drawing out of one renderer by timing. A picture that was on screen and has
// just changed is drawn plainly, which gives the reference; the same picture held still for long
// enough is then compared with it.
TEST_F(RendererTest, ACachedCopyDrawsTheSamePixelsAsThePlainDraw) {
    // The two last cases reach off the screen. Scale {2, 3} makes 80x120 pixels centred 60 pixels
    // right of the middle, so columns 100 to 180 of a 160 pixel screen; scale {7.3, 6.1} makes
    // 292x244 pixels, larger than the screen on every side.
    const SpriteCase cases[] = {
        {"turned", 30, {1, 1}, Color::White()},
        {"turned, tinted and faded", 75, {1, 1}, {1, 0.5f, 0.4f, 0.6f}},
        {"turned and stretched", 140, {1.7f, 0.6f}, Color::White()},
        {"upright and faded", 0, {1, 1}, {1, 1, 1, 0.4f}},
        {"upright, tinted and faded", 0, {1, 1}, {0.5f, 1, 1, 0.7f}},
        // Only the part on screen is kept: it must land where the whole would.
        {"stretched past the edges", 0, {2, 3}, {1, 0.8f, 0.8f, 1}, {0.6f, 0.5f}},
        {"zoomed far past every edge, faded", 0, {7.3f, 6.1f}, {1, 1, 1, 0.7f}, {0.13f, -0.21f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
        auto background = Frame();
        // Starting at one and a half times the size spends the copy that a picture new to the
        // screen gets at once, so the change of scale below is followed by a plain draw.
        auto& sprite = Add(Picture(false), c.at, c.degrees, c.scale * 1.5f, c.color);
        Frame();  // on screen already, at another size: the first draws at this one take the plain way
        sprite.GetNode().SetLocalScale(c.scale);
        auto plain = Frame();
        // The reference must not itself come from a new copy, or the test would compare a copy
        // with a copy.
        ASSERT_EQ(_renderer->Stats().copiesMade, 0);
        // Without this, a picture that was never drawn would match itself in both frames and pass.
        ASSERT_GT(MaxDifference(plain, background), 40);
        std::vector<std::uint8_t> cached;
        // Only the last frame is compared, after the picture has held still for sixteen more.
        for (int frame = 0; frame < 16; ++frame) cached = Frame();  // past the steady fade too
        EXPECT_LE(MaxDifference(plain, cached), 2);
    }
}

// How far, at most, a pixel of `a` is from one of `b` of its colour: a picture turned a fraction of
// a degree off and placed to the pixel moves its edges and texels by a pixel, no more.
int Displacement(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Two pixels count as the same colour when no channel differs by more than kLevels. kFar ends
    // the search, so a result of 4 means that nothing matched within 3 pixels, not that a match
    // was found at 4.
    constexpr int kLevels = 16, kFar = 4;
    auto near = [&](int x, int y, int qx, int qy) {
        // A place off the screen never matches, so pixels at the border have to find their partner
        // inside.
        if (qx < 0 || qy < 0 || qx >= kSize || qy >= kSize) return false;
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(a[size_t((y * kSize + x) * 4 + i)]) - int(b[size_t((qy * kSize + qx) * 4 + i)])) > kLevels)
                return false;
        return true;
    };
    int worst = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The search widens from the pixel itself: radius 0 tests one place, 1 tests a 3x3
            // square, 2 a 5x5 one. The distance is therefore the larger of the two offsets, and a
            // diagonal neighbour is 1 away.
            int r = 0;
            // r is captured by reference, so each call searches the square of the current radius.
            auto found = [&] {
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        if (near(x, y, x + dx, y + dy)) return true;
                return false;
            };
            while (r < kFar && !found()) ++r;
            // One pixel without a near partner decides the result for the whole frame.
            worst = std::max(worst, r);
        }
    return worst;
}

// Draws each picture once at its exact angle and once with sways set, which turns it to the
// nearest whole degree and places it on whole pixels. The two can't be equal channel by channel,
// so they are compared by Displacement.
TEST_F(RendererTest, ASwayingPictureDrawnFromItsRoundedCopyLandsWithinAPixelOfItsTriangles) {
    // The angle error stays small on screen: 10.45 degrees is drawn at 10, and 0.45 degrees moves
    // a corner 28 pixels from the centre by about 0.22 pixels. Negative angles are here because
    // rounding must go to the nearest step on that side too, -7.6 to -8.
    const SpriteCase cases[] = {
        {"on a step", 10, {1, 1}, Color::White()},
        {"between steps", 10.45f, {1, 1}, Color::White(), {0.4121f, 0.0133f}},
        {"the other way", -7.6f, {1, 1}, Color::White()},
        {"stretched", 23.3f, {1.7f, 0.6f}, Color::White()},
        {"tinted and faded", 31.2f, {1, 1}, {1, 0.5f, 0.4f, 0.6f}},
        {"mirrored", -12.3f, {1, 1}, Color::White(), {-0.2f, 0.0071f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
        auto& sprite = Add(Picture(false), c.at, c.degrees, c.scale, c.color);
        sprite.flipX = c.flip;
        auto plain = Frame();
        sprite.sways = true;
        auto swaying = Frame();
        // Shows that the rounded copy was really used; a fall back to the exact triangles would
        // pass the comparisons below without testing anything.
        EXPECT_EQ(_renderer->Stats().copiesMade, 1) << "drawn from a copy at its rounded angle";
        // Both directions are needed. A thin line missing from one frame leaves each pixel of that
        // frame with a partner nearby, and only the search from the other frame finds the line
        // unmatched.
        EXPECT_LE(Displacement(swaying, plain), 1);
        EXPECT_LE(Displacement(plain, swaying), 1);
    }
}

// What identifies a swaying copy is the picture and its whole degree, not its place or its node.
// The test moves one picture within a degree, adds a second one, then swings the first through a
// range of degrees, counting new copies.
TEST_F(RendererTest, SwayingPicturesShareTheCopyOfEachRoundedAngleWhereverTheyAre) {
    auto& a = Add(Picture(false), {-0.3f, 0.02f}, 10.1f, {1, 1}, Color::White());
    a.sways = true;
    Frame();
    EXPECT_EQ(_renderer->Stats().copiesMade, 1);
    struct Place {
        float degrees;
        Vec2 at;
    };
    // 10.3 and 9.7 both round to 10, as 10.1 did, and the new places differ by fractions of a
    // pixel. No new copy may be made for either.
    for (const Place& p : {Place{10.3f, {-0.2937f, 0.0113f}}, Place{9.7f, {-0.1f, -0.0541f}}}) {
        a.GetNode().SetLocalRotation(p.degrees);
        a.GetNode().SetLocalPosition(p.at);
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 0) << "moved and turned within its step";
    }
    auto& b = Add(Picture(false), {0.31f, -0.2f}, 10.2f, {1, 1}, Color::White());
    // Add gave b a texture of its own, whose copy would be a separate one. Taking a's sprite makes
    // the two draw the same picture.
    b.sprite = a.sprite;
    b.sways = true;
    Frame();
    EXPECT_EQ(_renderer->Stats().copiesMade, 0) << "a second one of the picture at the same angle";
    // Swinging from -5 to 5 degrees a quarter degree a frame while it falls: one copy a degree.
    int made = 0;
    // 41 frames in quarter degrees from -5 to 5. Every whole degree from -5 to 5 is reached, which
    // makes 11 steps, and a half such as -4.5 falls to a neighbour within that range whichever way
    // it rounds.
    for (int i = 0; i <= 40; ++i) {
        a.GetNode().SetLocalRotation(-5 + 0.25f * static_cast<float>(i));
        a.GetNode().SetLocalPosition({-0.3f, 0.4f - 0.0173f * static_cast<float>(i)});
        Frame();
        // Stats covers a single frame, so the copies have to be added up frame by frame.
        made += _renderer->Stats().copiesMade;
    }
    EXPECT_EQ(made, 11);
}

// Two pictures turn through far more angles than the budget can hold, so copies must be dropped
// all the time while the limit is kept and something still shows.
TEST_F(RendererTest, SwayingCopiesStayWithinTheBudgetAndThePictureStillShows) {
    // A 40 pixel square turned by 10 degrees needs a box of about 40 * (0.985 + 0.174) = 46.4
    // pixels a side, so 52 leaves some room. The total is 32448 bytes.
    constexpr std::int64_t kBudget = 3 * 52 * 52 * 4;  // about three turned copies of a 40 px picture
    _renderer->SetCopyBudget(kBudget);
    const auto background = Frame();
    auto& a = Add(Picture(false), {-0.3f, 0}, 0, {1, 1}, Color::White());
    auto& b = Add(Picture(false), {0.3f, 0}, 0, {1, 1}, Color::White());
    a.sways = b.sways = true;
    int made = 0;
    // a runs through 20 angles, from -9.6 to 9.4, and b through 17, from 9.6 down to -6.4. As the
    // periods differ, the pair of angles on screen keeps changing.
    for (int i = 0; i < 60; ++i) {
        a.GetNode().SetLocalRotation(static_cast<float>(i % 20) - 9.6f);
        b.GetNode().SetLocalRotation(9.6f - static_cast<float>(i % 17));
        const auto frame = Frame();
        made += _renderer->Stats().copiesMade;
        // Checked after every frame rather than at the end, so that a budget passed for a moment
        // and then corrected fails too.
        ASSERT_LE(_renderer->CopyBytes(), kBudget) << "frame " << i;
        ASSERT_GT(MaxDifference(frame, background), 40) << "frame " << i;
    }
    // About three copies fit, so more than three made in all, with the budget never passed, means
    // that earlier ones were let go.
    EXPECT_GT(made, 3) << "old angles made room for new ones";
}

// The angle stays the same throughout, so the copy made for the first frame still fits by its
// rounded degree. Only the change of the pixels can tell the renderer that it is out of date.
TEST_F(RendererTest, ASwayingPictureThatChangesIsNotDrawnFromTheCopyOfItsOldPixels) {
    auto texture = std::make_shared<PixelTexture>(40, 40);
    // A PixelTexture keeps its pixels where code can rewrite them, unlike the textures that Add
    // creates from an image.
    texture->Pixels() = Picture(false).rgba;
    auto& node = _root.CreateChild("Drawn");
    node.SetLocalRotation(10.2f);
    auto& sprite = node.AddComponent<SpriteRenderer>();
    sprite.sprite = Sprite::FromTexture(texture, "drawn", 100);
    sprite.sways = true;
    const auto before = Frame();
    auto& pixels = texture->Pixels();
    // The swap shows clearly near the sides: at x = 4 red is 24 and blue 192.
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);  // red and blue change places
    // Writing through Pixels() is followed by MarkDirty, which announces that the contents
    // changed.
    texture->MarkDirty();
    const auto changed = Frame();
    sprite.sways = false;
    const auto plain = Frame();
    // Makes sure that old and new pixels look different. Otherwise a stale copy would pass the
    // next check.
    ASSERT_GT(MaxDifference(before, plain), 40);
    // changed comes from a copy at 10 degrees and plain is drawn at 10.2, so they agree to within
    // a pixel of place, not channel by channel.
    EXPECT_LE(Displacement(changed, plain), 1);
}

// Pins down when a copy is made: in the first frame for a picture that was not on screen, in the
// third frame at the same size for one that changed while shown. A picture that keeps changing is
// thus not copied anew in every frame.
TEST_F(RendererTest, APictureNewToTheScreenIsCopiedAtOnceAndOneThatChangesWaitsUntilItHoldsStill) {
    // Neither case is faded, because faded pictures wait longer for their copy and the frame
    // counts below would not hold.
    const SpriteCase cases[] = {
        {"turned", 30, {1, 1}, Color::White()},
        {"stretched and tinted", 0, {1.7f, 0.6f}, {1, 0.5f, 0.4f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
        auto& moving = Add(Picture(false), c.at, c.degrees, c.scale * 1.5f, c.color);
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 1) << "a picture new to the screen";
        // The first frame at the new scale counts as one of the three: frames one and two make no
        // copy, the third makes it.
        moving.GetNode().SetLocalScale(c.scale);
        auto plain = Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 0) << "a picture that was on screen and changed";
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 0);
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 1) << "held still for three frames";
        // Built where the last one was: the new one's first frame is a copy, drawn as the plain way did.
        _root.Child(1).DetachFromParent();
        // The same place, size and colour as the one just removed, but a new node and a new
        // texture, so the earlier copy can't be reused and the count must be 1 again.
        Add(Picture(false), c.at, c.degrees, c.scale, c.color);
        auto fresh = Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 1);
        EXPECT_LE(MaxDifference(plain, fresh), 2);
    }
}

// Compares the fill with the blend formula worked out here for each pixel, so no second way of
// drawing is needed as a reference. It also checks that fading and growing the fill reuse what was
// made for its colour.
TEST_F(RendererTest, ALargeTranslucentFillBlendsLikeAPlainOneWhereverItLands) {
    struct Case {
        const char* name;
        float alpha;
        Vec2 anchor;
        Vec2 size{140.5f, 130.25f};
    };
    const Case cases[] = {
        {"dimming", 0.45f, {0.5f, 0.5f}},
        {"nearly clear", 0.02f, {0.5f, 0.5f}},
        {"nearly opaque", 0.98f, {0.5f, 0.5f}},
        {"reaching past the edges", 0.45f, {0.6f, 0.6f}, {200.5f, 190.75f}},
    };
    Add(Picture(true), {0.1f, 0.05f}, 20, {1.4f, 1.4f}, Color::White());  // something to show through
    const Color tint{0.1f, 0.15f, 0.3f, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the last case's canvas with its fill, so that the next frame shows only what
        // lies under. Clearing _canvas makes AddPanel build a new one.
        if (_canvas) _canvas->DetachFromParent();
        _canvas = nullptr;
        auto under = Frame();
        auto& fill = AddPanel(c.anchor, c.anchor, c.size);
        // This has to follow AddPanel, which creates the canvas. With the resolution equal to the
        // screen's, the sizes in the table are pixels.
        _canvas->GetComponent<Canvas>()->referenceResolution = {kSize, kSize};  // canvas pixels are the screen's
        fill.color = tint.WithAlpha(c.alpha);
        auto dimmed = Frame();
        // What a blend computes, pixel by pixel, over what lay under; outside the fill, what lay under.
        const Rect r = ScreenRectOf(*fill.GetNode().GetComponent<RectTransform>(), *_canvas->GetComponent<Canvas>());
        int worst = 0, inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The covered pixels come from cutting position and size to whole numbers
                // separately. A fill of 140.5 pixels centred on 160 starts at 9.75, so it covers
                // 140 columns from 9 to 148; cutting the right edge of 150.25 instead would give
                // one more.
                const bool covered = x >= static_cast<int>(r.x) && x < static_cast<int>(r.x) + static_cast<int>(r.w) &&
                                     y >= static_cast<int>(r.y) && y < static_cast<int>(r.y) + static_cast<int>(r.h);
                inside += covered;
                // Colour channels only; the frame's alpha is left out of the comparison.
                for (int k = 0; k < 3; ++k) {
                    const size_t i = static_cast<size_t>((y * kSize + x) * 4 + k);
                    const float ink = k == 0 ? tint.r : k == 1 ? tint.g : tint.b;
                    // Ordinary blending over what was there: blue 0.3 at alpha 0.45 over a value
                    // of 200 gives 34.4 + 110 = 144.4. Outside the fill the old value has to stay.
                    const float want = covered ? ink * 255 * c.alpha + under[i] * (1 - c.alpha) : under[i];
                    // Adding a half before the cut rounds the error to the nearest whole step.
                    worst = std::max(worst, static_cast<int>(std::abs(want - dimmed[i]) + 0.5f));
                }
            }
        // Guards against a rectangle that is empty or mostly off the screen, for which the loop
        // would hardly test the blend. The centred fill covers 140 * 130 = 18200 pixels, well over
        // the 8192 asked for.
        EXPECT_GT(inside, 128 * 128 / 2);
        EXPECT_LE(worst, 2);
        fill.color.a = c.alpha * 0.5f;  // fading: the colour's copy is made once
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 0);
        fill.GetNode().GetComponent<RectTransform>()->sizeDelta = c.size + Vec2{3, 2};  // swelling in: still that copy
        Frame();
        EXPECT_EQ(_renderer->Stats().copiesMade, 0);
    }
}

TEST_F(RendererTest, AnOpaquePictureCopiedUnblendedMatchesABlendedOne) {
    // The twin has one clear texel in a corner, so it is blended everywhere; elsewhere they must agree.
    ImageData opaque = Picture(true), twin = Picture(true);
    // Byte 3 is the alpha of the texel at x = 0, y = 0. A single texel that isn't opaque is enough
    // to rule out copying the picture unblended.
    twin.rgba[3] = 0;
    struct Case {
        const char* name;
        Color color;
    };
    const Case cases[] = {{"unfaded", Color::White()}, {"faded", {1, 1, 1, 0.5f}}, {"tinted", {0.3f, 0.9f, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
        auto& one = Add(opaque, {0.0437f, 0.0215f}, 0, {1, 1}, c.color);
        std::vector<std::uint8_t> drawn;
        // Several frames, so that the pixels compared are those of a picture that has settled on
        // screen.
        for (int frame = 0; frame < 4; ++frame) drawn = Frame();
        // Taken away before the twin is added. Left in place it would lie under the twin and fill
        // in the clear corner.
        one.GetNode().DetachFromParent();
        Add(twin, {0.0437f, 0.0215f}, 0, {1, 1}, c.color);
        auto blended = Frame();
        // Only the twin's clear corner texel may differ.
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (std::abs(int(drawn[i]) - int(blended[i])) > 2) ++differing;
        EXPECT_LE(differing, 3);  // the channels of one pixel
    }
}

// Overlapping triangles, some opaque and some see-through, in the order given.
class Triangles final : public CustomDrawable {
public:
    // 255 gives an alpha of exactly 1, which counts as opaque; 254 gives about 0.996, which must
    // still be blended.
    explicit Triangles(std::uint8_t opaqueAlpha) : _alpha(opaqueAlpha / 255.0f) {}
    // Each triangle begins 18 pixels to the right of the one before and is 60 wide, so neighbours
    // overlap. The second and fifth are see-through whatever the alpha given, which puts blended
    // triangles both over and under opaque ones.
    void Collect(std::vector<Geometry>& out, const DrawContext&) override {
        Geometry g;
        const Color colours[] = {{1, 0.2f, 0.1f, _alpha}, {0.1f, 0.3f, 1, 0.5f}, {0.9f, 0.9f, 0.2f, _alpha},
                                 {0.2f, 1, 0.4f, _alpha}, {1, 1, 1, 0.3f}};
        for (int t = 0; t < 5; ++t) {
            float x = 20 + 18.0f * static_cast<float>(t);
            for (Vec2 p : {Vec2{x, 30}, Vec2{x + 60, 50}, Vec2{x + 10, 130}})
                g.vertices.push_back({p, colours[t], {0, 0}});
        }
        // No vertex is shared between triangles, so the indices simply count from 0 to 14.
        for (int i = 0; i < 15; ++i) g.indices.push_back(i);
        out.push_back(std::move(g));
    }

private:
    float _alpha;
};

// If the opaque triangles were gathered and drawn ahead of the see-through ones, the yellow one
// would end up under the half-clear blue one instead of over it, and the frames would differ by
// far more than 2.
TEST_F(RendererTest, OpaqueTrianglesDrawnUnblendedKeepTheirOrderAmongTheOthers) {
    // 254 keeps every triangle blended, which differs from opaque by at most one step of a channel.
    auto& node = _root.CreateChild("Mesh");
    auto& blended = node.AddComponent<Triangles>(254);
    auto reference = Frame();
    // Both components sit on one node, so the first is switched off to keep it from being drawn
    // under the second.
    blended.enabled = false;
    node.AddComponent<Triangles>(255);
    EXPECT_LE(MaxDifference(reference, Frame()), 2);
}

// Tinted, fading rectangles of one picture, as particles are drawn.
class Sparks final : public CustomDrawable {
public:
    // asQuads chooses only the order of the indices. Both settings describe the same area, colours
    // and texture coordinates.
    Sparks(std::shared_ptr<Texture> texture, bool asQuads) : _texture(std::move(texture)), _asQuads(asQuads) {}
    void Collect(std::vector<Geometry>& out, const DrawContext&) override {
        Geometry g{_texture, {}, {}};
        // Six squares that grow from 12 to 32 pixels and from alpha 0.3 to 0.9. The last one ends
        // at x = 152 and y = 97, so they all lie wholly on the 160 pixel screen.
        for (int i = 0; i < 6; ++i) {
            float x = 10 + 22.0f * static_cast<float>(i), y = 20 + 9.0f * static_cast<float>(i), s = 12 + 4.0f * static_cast<float>(i);
            Color c{1, 0.6f, 0.2f + 0.1f * static_cast<float>(i), 0.3f + 0.12f * static_cast<float>(i)};
            // Index of this square's first vertex, so that its indices point at its own four
            // corners: 8 for the third square.
            int base = static_cast<int>(g.vertices.size());
            g.vertices.push_back({{x, y + s}, c, {0, 1}});
            g.vertices.push_back({{x + s, y + s}, c, {1, 1}});
            g.vertices.push_back({{x + s, y}, c, {1, 0}});
            g.vertices.push_back({{x, y}, c, {0, 0}});
            // The same two triangles in another order are not taken for a rectangle.
            for (int k : _asQuads ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 1, 2, 2, 3, 0})
                g.indices.push_back(base + k);
        }
        out.push_back(std::move(g));
    }

private:
    std::shared_ptr<Texture> _texture;
    bool _asQuads;
};

// Draws the same squares twice, first with an index order that the renderer leaves as triangles,
// then with the one it recognises as rectangles.
TEST_F(RendererTest, ParticleRectanglesDrawnAsCopiesMatchTheirTriangles) {
    ImageData plain{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200)};  // one colour: sampling can't differ
    auto texture = _renderer->CreateTexture(std::move(plain));
    auto& node = _root.CreateChild("Sparks");
    auto& triangles = node.AddComponent<Sparks>(texture, false);
    auto reference = Frame();
    // Only one of the two may draw: the squares are see-through, and drawing them twice would make
    // them denser.
    triangles.enabled = false;
    node.AddComponent<Sparks>(texture, true);
    EXPECT_LE(MaxDifference(reference, Frame()), 2);
}

// Unlike the test above, this one uses a patterned picture and compares the squares with their own
// first frame while they hold still, so a copy that is shifted or scaled differently shows up when
// it takes over.
TEST_F(RendererTest, ParticleRectanglesHoldingTheirSizeAreDrawnFromCopiesWithTheSamePixels) {
    ImageData pattern = Picture(false);
    auto& node = _root.CreateChild("Sparks");
    node.AddComponent<Sparks>(_renderer->CreateTexture(std::move(pattern)), true);
    auto plain = Frame();
    // Copies made in the first 14 of these frames are counted apart from those in the last 6. The
    // first count must be above zero, so that copies were used at all, and the second must be
    // zero, so that they last.
    int made = 0, madeLater = 0;
    for (int i = 0; i < 20; ++i) {  // faded ones wait longest for their copy
        EXPECT_LE(MaxDifference(plain, Frame()), 2) << "frame " << i;
        (i < 14 ? made : madeLater) += _renderer->Stats().copiesMade;
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(madeLater, 0) << "copies are kept, not made again each frame";
}

// An alpha of 254/255 keeps the fill on the blended way and changes a channel by about one step,
// which makes it a reference for the fully opaque fill.
TEST_F(RendererTest, AnOpaqueColourFillsLikeABlendedOne) {
    auto& fill = AddPanel({0.5f, 0.5f}, {0.5f, 0.5f}, {90.5f, 70.25f});
    fill.color = {0.9f, 0.3f, 0.2f, 254 / 255.0f};
    auto blended = Frame();
    fill.color.a = 1;
    EXPECT_LE(MaxDifference(blended, Frame()), 2);
    fill.color.a = 0.5f;  // and a see-through one still blends
    // Red is about 229 in the full fill and 51 in the background, so at half alpha it lands near
    // 140. A fill still drawn as opaque would show no difference.
    EXPECT_GT(MaxDifference(blended, Frame()), 40);
}

// One see-through picture that is turned and one opaque and upright, so that neither way of
// drawing puts anything on screen at alpha zero.
TEST_F(RendererTest, AnInvisibleSpriteLeavesTheScreenAsItWas) {
    auto empty = Frame();
    Add(Picture(false), {0, 0}, 30, {1, 1}, {1, 1, 1, 0});
    Add(Picture(true), {0.1f, 0}, 0, {1, 1}, {1, 1, 1, 0});
    EXPECT_EQ(MaxDifference(empty, Frame()), 0);
    // The pixels alone can't tell a skipped draw from one blended with zero; the count shows that
    // no triangles were spent on it.
    EXPECT_EQ(_renderer->Stats().triangles, 0);
}

// One triangle whose place is its own state: what it draws changes while its node holds still.
class Wedge final : public CustomDrawable {
public:
    float x = 20;
    void Collect(std::vector<Geometry>& out, const DrawContext&) override {
        // No indices are given: the three vertices, taken in order, are the triangle.
        Geometry g;
        for (Vec2 p : {Vec2{x, 100}, Vec2{x + 30, 100}, Vec2{x + 10, 60}}) g.vertices.push_back({p, {1, 1, 0, 1}, {0, 0}});
        out.push_back(std::move(g));
    }
};

// A picture that hides the whole screen makes clearing it first needless. The test shows an opaque
// fill, then a see-through one, and looks for remains of the first under the second.
TEST_F(RendererTest, OnlyAnOpaquePictureFillingTheScreenStandsInForTheClear) {
    // Anchored to opposite corners with no extra size, so it covers the whole screen.
    auto& image = AddPanel({0, 0}, {1, 1}, {0, 0});
    image.color = {1, 0, 0, 1};
    auto red = Frame();
    // A see-through fill next: what shows under it must be the cleared background, not the red.
    image.color = {0, 0, 1, 0.5f};
    auto half = Frame();
    image.GetNode().SetActive(false);
    auto background = Frame();
    // Byte offset of the red channel of the pixel at (80, 80); blue lies two bytes further on.
    const size_t centre = (kSize / 2 * kSize + kSize / 2) * 4;
    EXPECT_EQ(red[centre], 255);
    // The half-clear blue adds no red, so half of the background's 51 should remain, about 25. Had
    // the frame been left uncleared, half of the old 255 would give about 127.
    EXPECT_NEAR(half[centre], background[centre] / 2, 2) << "the red left no trace";
    EXPECT_NEAR(half[centre + 2], 128 + background[centre + 2] / 2, 2);
}

// DrawIfChanged returns whether it drew. The scene holds one of each kind of content, and each
// change to it must cause exactly one new drawing.
TEST_F(RendererTest, AStillFrameIsNotDrawnAgainAndEveryKindOfChangeIs) {
    auto& sprite = Add(Picture(false), {0.1f, 0.1f}, 0, {1, 1}, Color::White());
    auto pixels = std::make_shared<PixelTexture>(8, 8, 0xff0000ffu);
    // Added for its node and position; its picture is then replaced by one whose pixels the test
    // can mark as changed.
    auto& painted = Add(Picture(true), {-0.4f, -0.4f}, 0, {1, 1}, Color::White());
    painted.sprite = Sprite::FromTexture(pixels, "pixels", 100);
    auto& wedge = _root.CreateChild("Wedge").AddComponent<Wedge>();
    auto& canvas = _root.CreateChild("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    auto& label = canvas.CreateChild("Label");
    label.AddComponent<RectTransform>().sizeDelta = {120, 30};
    auto& text = label.AddComponent<Text>();
    text.text = "hello";
    text.fontSize = 20;
    auto& panel = canvas.CreateChild("Panel");
    panel.AddComponent<RectTransform>().sizeDelta = {20, 20};
    auto& image = panel.AddComponent<Image>();
    // Made before the first draw, so that the case using it changes nothing but the image's
    // picture.
    auto other = Sprite::FromTexture(_renderer->CreateTexture(Picture(true)), "other", 100);

    ASSERT_TRUE(_renderer->DrawIfChanged(_root, {kSize, kSize}));
    std::vector<std::uint8_t> shown(kSize * kSize * 4), after(shown.size());
    SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, shown.data(), kSize * 4);
    EXPECT_FALSE(_renderer->DrawIfChanged(_root, {kSize, kSize}));
    // A skipped frame leaves the picture on screen as it was.
    SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, after.data(), kSize * 4);
    EXPECT_EQ(MaxDifference(shown, after), 0);

    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes add up, as none is undone. Marking pixels dirty counts as a change even though
    // their values stay the same here, and so does Invalidate, which changes nothing in the scene.
    const Case cases[] = {
        {"a sprite moved by a pixel", [&] { sprite.GetNode().SetLocalPosition(Vec2{0.11f, 0.1f}); }},
        {"a sprite tinted", [&] { sprite.color = {1, 0.5f, 0.5f, 1}; }},
        {"a sprite hidden", [&] { sprite.GetNode().SetActive(false); }},
        {"a picture's pixels rewritten", [&] { pixels->MarkDirty(); }},
        {"custom triangles moved", [&] { wedge.x += 1; }},
        {"a text's words", [&] { text.text = "hullo"; }},
        {"a text's colour", [&] { text.color = {1, 0, 0, 1}; }},
        {"a text fitted to its box", [&] { text.FitWidth(12); }},
        {"an image's colour", [&] { image.color = {0, 0, 1, 1}; }},
        {"an image's picture", [&] { image.sprite = other; }},
        {"a panel moved", [&] { panel.GetComponent<RectTransform>()->anchoredPosition = {5, 0}; }},
        {"the background", [&] { _root.Child(0).GetComponent<Camera>()->background = {0, 0, 0, 1}; }},
        {"a lost picture (the window was exposed)", [&] { _renderer->Invalidate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        EXPECT_TRUE(_renderer->DrawIfChanged(_root, {kSize, kSize}));
        // The second call checks that the change was taken in. A comparison with an outdated state
        // would draw every frame from here on.
        EXPECT_FALSE(_renderer->DrawIfChanged(_root, {kSize, kSize}));
    }
    // Nothing in the scene has changed, but a different view size calls for a new drawing too.
    EXPECT_TRUE(_renderer->DrawIfChanged(_root, {kSize, kSize / 2}));
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Where the whole Chinese font comes later (the browser fetches it with the Chinese clips), the
// names-only stand-in draws Chinese meanwhile, and those texts are drawn again once it is there.
TEST_F(RendererTest, ChineseDrawnByTheStandInIsDrawnAgainWhenTheWholeFontArrives) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // directory. What an earlier run left there is removed first.
    const fs::path fonts = fs::temp_directory_path() / ("td-fonts-" + std::to_string(::getpid()));
    fs::remove_all(fonts);
    fs::create_directories(fonts);
    for (const char* weight : {"Regular", "Bold"}) {
        const std::string name = std::string("-") + weight;
        fs::copy_file(fs::path(TD_FONTS_DIR) / ("Andika" + name + ".ttf"), fonts / ("Andika" + name + ".ttf"));
        fs::copy_file(fs::path(TD_FONTS_DIR) / ("NotoSansSC" + name + ".otf"), fonts / ("NotoSansSC-Names" + name + ".otf"));
    }
    // Replaces the fixture's renderer, which was built on the full font directory. TearDown
    // releases this one in the same way.
    _renderer = std::make_unique<Renderer>(_sdl, fonts.string());
    auto& canvas = _root.CreateChild("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {kSize, kSize};
    UiRect(canvas);
    // One text in Chinese and one in Latin letters, so the test can tell redrawing the texts that
    // need it from redrawing them all.
    for (const char* shown : {"设置", "Türkçe"}) {
        auto& label = CreateStretchedChild(canvas, shown);
        label.AddComponent<Text>().text = shown;
    }
    // Lays out the canvas, draws a frame and returns how many text textures that frame had to
    // make.
    auto made = [this] {
        LayoutCanvases(_root, {kSize, kSize});
        Frame();
        return _renderer->Stats().textTexturesMade;
    };
    EXPECT_EQ(made(), 2);
    EXPECT_EQ(made(), 0) << "kept while the whole font is away";
    // The files just appear in the directory and nothing is called to announce them. The renderer
    // has to notice them by itself in the next frame.
    for (const char* weight : {"Regular", "Bold"})
        fs::copy_file(fs::path(TD_FONTS_DIR) / fmt::format("NotoSansSC-{}.otf", weight),
                      fonts / fmt::format("NotoSansSC-{}.otf", weight));
    EXPECT_EQ(made(), 1) << "only the Chinese text is drawn again";
    EXPECT_EQ(made(), 0);
    fs::remove_all(fonts);
}

// A picture that can be read back (drawn once, kept in the picture cache) leaves memory while the
// renderer's copy stands in for it; one that can't keeps its pixels.
TEST_F(RendererTest, APictureDrawnByCodeOffTheScreenForAWhileIsUploadedAgainWhenItComesBack) {
    // Runs the same course for both kinds of texture. The one with a reload function gives up its
    // pixels after the first draw and is read again when needed; the other has to keep them, as
    // they can't be had again.
    for (bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read back" : "held");
        const auto picture = Picture(false).rgba;
        auto texture = std::make_shared<PixelTexture>(40, 40);
        texture->Pixels() = picture;
        int reads = 0;
        if (readBack)
            texture->SetReload([&](std::vector<std::uint8_t>& out) {
                // Counts how often the pixels are asked for, so the test can check that this
                // happens once and not while the picture is shown.
                ++reads;
                out = picture;
                return true;
            });
        auto& node = _root.CreateChild("Drawn");
        node.AddComponent<SpriteRenderer>().sprite = Sprite::FromTexture(texture, "drawn", 100);
        auto made = [this](int frames) {
            int total = 0;
            for (int i = 0; i < frames; ++i) {
                Frame();
                total += _renderer->Stats().pixelTexturesMade;
            }
            return total;
        };
        const auto shown = Frame();
        EXPECT_EQ(_renderer->Stats().pixelTexturesMade, 1);
        EXPECT_EQ(texture->HoldsPixels(), !readBack);
        // 400 frames on screen cost nothing, while the same number off screen, further down, makes
        // the renderer drop its copy. Time alone is thus not what ends a copy.
        EXPECT_EQ(made(400), 0) << "a picture on the screen keeps its copy";
        EXPECT_EQ(reads, 0) << "nor is it read while shown";

        node.SetActive(false);
        made(400);
        node.SetActive(true);
        // Drawing here is what makes the texture again, so the counts checked below belong to this
        // frame.
        EXPECT_EQ(MaxDifference(Frame(), shown), 0) << "the copy made again holds the picture's pixels";
        EXPECT_EQ(_renderer->Stats().pixelTexturesMade, 1) << "the copy of a picture left off the screen was kept";
        // The texture that still held its pixels is uploaded from them without a read.
        EXPECT_EQ(reads, readBack ? 1 : 0);
        EXPECT_EQ(texture->HoldsPixels(), !readBack);
        // Leaves the camera alone in the scene for the second pass.
        node.DetachFromParent();
    }
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Two overlapping triangles, one of them half see-through, that say they hold still under `key`:
// given the chance, they hand over the key alone.
class StillTriangles final : public CustomDrawable {
public:
    // The key has to stand for everything that is drawn. While the renderer holds a picture for
    // it, the triangles are not handed over at all, so a change of shape under an unchanged key
    // would not reach the screen.
    void Collect(std::vector<Geometry>& out, const DrawContext& context) override {
        if (context.stills && context.stills->Holds(key)) {
            ++putBack;
            // No texture, vertices or indices: the key alone tells the renderer which picture to
            // put back.
            out.push_back(Geometry{nullptr, {}, {}, key});
            return;
        }
        Geometry g;
        const Color solid{0.9f, 0.3f, 0.1f, 1}, glass{0.1f, 0.4f, 0.9f, 0.5f};
        g.vertices = {{{20.5f, 30.2f}, solid, {}}, {{120.3f, 40.7f}, solid, {}}, {{60.1f, 130.4f}, solid, {}},
                      {{50.2f, 20.6f}, glass, {}}, {{140.8f, 90.1f}, glass, {}}, {{30.4f, 110.9f}, glass, {}}};
        g.indices = {0, 1, 2, 3, 4, 5};
        // Marks the full geometry with the key, so that the renderer can keep a picture of it for
        // later frames.
        g.stillKey = key;
        out.push_back(std::move(g));
    }
    std::uint64_t key = 7;
    // Counts the frames in which the key was enough, which shows the tests which way was taken.
    int putBack = 0;
};

// One triangle is half see-through, so the kept picture contains some of what lay under it. It may
// be put back only while that is unchanged, which is why each case changes something and checks
// both the way taken and the pixels.
TEST_F(RendererTest, StillTrianglesPutBackFromTheirPictureMatchTheDrawnOnesAndFollowWhatLiesUnder) {
    auto& under = Add(Picture(false), {-0.1f, 0.05f}, 0, {1, 1}, Color::White());
    auto& still = _root.CreateChild("Still").AddComponent<StillTriangles>();
    auto drawnAfresh = [&] {
        // It is built on the same SDL renderer and lives for this one draw. As it holds no
        // picture, Collect gives it the full triangles and putBack doesn't grow.
        Renderer fresh(_sdl, TD_FONTS_DIR);  // holds no picture: draws the triangles
        fresh.Draw(_root, {kSize, kSize});
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kSize * 4);
        return pixels;
    };
    Frame();
    Frame();  // the second frame running keeps the picture
    EXPECT_EQ(still.putBack, 0);
    auto reference = drawnAfresh();
    // The third frame is the first that can use the kept picture, and it must be the same as the
    // drawn triangles to the last step.
    EXPECT_EQ(MaxDifference(reference, Frame()), 0);
    EXPECT_EQ(still.putBack, 1);

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool putBack;  // on the frame right after the change
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"the picture under moved", [&] { under.GetNode().SetLocalPosition(Vec2{0.05f, 0.05f}); }, false},
        {"the background", [&] { _root.Child(0).GetComponent<Camera>()->background = {0.1f, 0.1f, 0.5f, 1}; }, false},
        {"the triangles' key", [&] { still.key = 8; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Frame();
        Frame();  // settled: the picture of the scene as it is now is kept
        c.apply();
        // Taken after the settling frames, which may themselves put the picture back, so that the
        // difference counts only the next frame.
        const int before = still.putBack;
        auto pixels = Frame();
        EXPECT_EQ(still.putBack - before, c.putBack ? 1 : 0);
        // The reference is drawn after the change, so a picture put back stale would differ from
        // it.
        EXPECT_EQ(MaxDifference(drawnAfresh(), pixels), 0);
    }
}

// Shows the pictures in turn under a budget for two copies and reads from the number of copies
// made which ones had been kept.
TEST_F(RendererTest, CopiesPastTheirBudgetMakeRoomByTheLeastRecentlyDrawnButNeverByOneOnScreen) {
    // Each picture is drawn at 48x48, so its copy holds 48 * 48 * 4 bytes; the budget holds two.
    constexpr std::int64_t kCopyBytes = 48 * 48 * 4;
    // A copy takes 9216 bytes and the budget is 23040: two copies make 18432 and fit, three make
    // 27648 and don't.
    _renderer->SetCopyBudget(kCopyBytes * 5 / 2);
    // The three are 48 pixels wide and 52 apart, so they stand side by side, all on the screen.
    auto& a = Add(Picture(false), {-0.52f, 0}, 0, {1.2f, 1.2f}, Color::White());
    auto& b = Add(Picture(false), {0, 0}, 0, {1.2f, 1.2f}, Color::White());
    auto& c = Add(Picture(false), {0.52f, 0}, 0, {1.2f, 1.2f}, Color::White());
    // Makes exactly the listed pictures visible, draws the given number of frames and returns the
    // copies made in them. Six frames are enough for a picture coming into view to get its copy.
    auto show = [&](std::initializer_list<SpriteRenderer*> shown, int frames) {
        for (auto* sprite : {&a, &b, &c}) sprite->GetNode().SetActive(std::find(shown.begin(), shown.end(), sprite) != shown.end());
        int made = 0;
        for (int i = 0; i < frames; ++i) {
            Frame();
            made += _renderer->Stats().copiesMade;
        }
        return made;
    };
    EXPECT_EQ(show({&a}, 6), 1);
    EXPECT_EQ(show({&b}, 6), 1);
    EXPECT_EQ(show({&c}, 6), 1) << "a, drawn longest ago, makes room";
    EXPECT_EQ(show({&b}, 6), 0) << "b was kept";
    EXPECT_EQ(show({&a}, 6), 1) << "a is copied again, c (drawn before b) makes room";
    EXPECT_EQ(show({&b}, 6), 0);
    // All three on screen: the two copies held stay, the third draws the plain way rather than
    // pushing out a copy the frame needs, frame after frame.
    EXPECT_EQ(show({&a, &b, &c}, 12), 0);
}

TEST_F(RendererTest, APictureLaidOutAHairUnderItsSizeIsCopiedAtItsSize) {
    // Layout arithmetic leaves 39.99994 px where 40 were meant; truncated, that would be a scaled
    // blend one pixel short.
    auto& sprite = Add(Picture(false), {0, 0}, 0, {1, 1}, Color::White());
    auto exact = Frame();
    // 40 * (1 - 0.0000015) is 39.99994 pixels, which has to be treated as 40. The comparison
    // allows no difference, so a copy 39 pixels wide would fail.
    sprite.GetNode().SetLocalScale({1 - 1.5e-6f, 1 - 1.5e-6f});
    EXPECT_EQ(MaxDifference(exact, Frame()), 0);
}

// A picture drawn by code stretched over a rectangle, as the scratch cover is. A spare vertex
// changes nothing SDL draws but keeps the renderer from its stretched copy: the plain way.
class Stretched final : public CustomDrawable {
public:
    std::shared_ptr<PixelTexture> texture;
    Rect rect;
    float alpha = 1;
    // Set on the reference: it adds the spare vertex, which no index uses.
    bool plain = false;
    void Collect(std::vector<Geometry>& out, const DrawContext&) override {
        const Color tint = Color::White().WithAlpha(alpha);
        // The corners follow clockwise from the top left, and the index order is the one
        // recognised as a rectangle.
        const float right = rect.x + rect.w, bottom = rect.y + rect.h;
        Geometry g{texture,
                   {{{rect.x, rect.y}, tint, {0, 0}},
                    {{right, rect.y}, tint, {1, 0}},
                    {{right, bottom}, tint, {1, 1}},
                    {{rect.x, bottom}, tint, {0, 1}}},
                   {0, 1, 2, 0, 2, 3}};
        if (plain) g.vertices.push_back(g.vertices[0]);
        out.push_back(std::move(g));
    }
};

// Each case compares the two ways three times: as first drawn, after the pixels change, and after
// the width changes. The kept copy depends on both, so it has to be renewed for each.
TEST_F(RendererTest, APictureStretchedFromItsKeptCopyMatchesThePlainStretchAsItsPixelsAndSizeChange) {
    // SDL 2 takes the filter from this hint when a texture is created, so it is set before
    // anything is drawn.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // as the game sets it
    struct Case {
        const char* name;
        Rect rect;
        float alpha;
        bool opaque;
    };
    const Case cases[] = {
        {"on the screen, off the pixel grid", {20.3f, 15.7f, 117.6f, 101.2f}, 1, false},
        {"faded", {20.3f, 15.7f, 117.6f, 101.2f}, 0.5f, false},
        {"past the top-left corner", {-30.5f, -12.25f, 120, 90}, 1, false},
        {"past the bottom-right corner", {90, 100.5f, 120.75f, 90}, 1, false},
        {"opaque, copied unblended", {10, 10, 140, 130}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = std::make_shared<PixelTexture>(8, 6);
        auto& pixels = texture->Pixels();
        // The values jump from texel to texel and every third one is opaque while the others vary,
        // so a stretch that samples a slightly different place gives other colours.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(i * 7);
            pixels[i + 1] = static_cast<std::uint8_t>(255 - i * 3);
            pixels[i + 2] = static_cast<std::uint8_t>(i * 13);
            pixels[i + 3] = c.opaque ? 255 : static_cast<std::uint8_t>((i / 4) % 3 == 0 ? 255 : i * 5);
        }
        auto& node = _root.CreateChild("Cover");
        // Two components with the same texture and rectangle on one node; compare switches between
        // them so that only one draws.
        auto& kept = node.AddComponent<Stretched>();
        auto& plain = node.AddComponent<Stretched>();
        for (auto* s : {&kept, &plain}) {
            s->texture = texture;
            s->rect = c.rect;
            s->alpha = c.alpha;
        }
        plain.plain = true;
        auto compare = [&] {
            plain.enabled = false;
            kept.enabled = true;
            auto fromCopy = Frame();
            kept.enabled = false;
            plain.enabled = true;
            // No tolerance: the copy must give the same result as the plain stretch in every
            // channel.
            EXPECT_EQ(MaxDifference(Frame(), fromCopy), 0);
        };
        compare();
        // Rubbed: a stale copy would still show the old texel.
        pixels[4 * 9 + 3] = 0;
        // This is the texel in row 1, column 1 of the 8 texel wide picture, now fully clear. In
        // the opaque case the picture also stops being opaque here, so it can't go on being copied
        // unblended.
        pixels[4 * 9] = 255;
        texture->MarkDirty();
        compare();
        // The texture stays as it is and only the stretch changes, so a copy kept at the old width
        // would no longer fit.
        kept.rect.w = plain.rect.w = c.rect.w - 7.5f;
        compare();
        auto gone = node.DetachFromParent();
    }
    // The hint is global to SDL, so it is put back for the tests that follow.
    SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

// Draws a picture once through the Renderer and once directly with SDL_RenderCopyF, from the same
// texture and into the same rectangle, and compares the two.
TEST_F(RendererTest, ASmoothlyScaledPictureBlendedThroughTheKeptTargetMatchesSdlsOwnScaledBlend) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // as the game sets it
    struct Case {
        const char* name;
        Vec2 size, offset;  // quarter pixels, so the layout lands exactly where the reference draws
        Color color;
        // A modulated picture is modulated here and takes SDL's plain blend, which rounds a little
        // differently from its generic modulated one (as a faded copy does); the rest is exact.
        int within = 0;
    };
    const Case cases[] = {
        {"grown", {57.5f, 71.25f}, {0, 0}, Color::White()},
        {"shrunk", {23.75f, 17.5f}, {10, -20}, Color::White()},
        {"faded", {57.5f, 71.25f}, {0, 0}, {1, 1, 1, 0.6f}, 2},
        {"tinted", {57.5f, 71.25f}, {0, 0}, {1, 0.5f, 0.25f, 1}, 2},
        {"tinted and faded", {57.5f, 71.25f}, {10, 5}, {0.3f, 0.75f, 0.35f, 0.4f}, 2},
        {"past the left edge", {57.5f, 71.25f}, {-70, 0}, Color::White()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& image = AddPanel({0.5f, 0.5f}, {0.5f, 0.5f}, c.size);
        _canvas->GetComponent<Canvas>()->referenceResolution = {kSize, kSize};  // one canvas pixel a pixel
        auto texture = _renderer->CreateTexture(Picture(false));
        image.sprite = Sprite::FromTexture(texture, "picture", 100);
        image.color = c.color;
        // Growing: a size held for a few frames would be drawn from a copy instead.
        auto* rt = image.GetNode().GetComponent<RectTransform>();
        rt->anchoredPosition = c.offset;
        // The first frame at nine tenths of the size puts the picture on screen, so that the next
        // one shows a change of size and not a new picture.
        rt->sizeDelta = c.size * 0.9f;
        Frame();
        rt->sizeDelta = c.size;
        auto drawn = Frame();

        // The camera's 0.2, 0.6 and 0.3 as bytes: 51, 153 and 76.5 rounded up to 77.
        SDL_SetRenderDrawColor(_sdl, 51, 153, 77, 255);  // the camera's background
        SDL_RenderClear(_sdl);
        // Using the same SDL texture rules out differences in the texels or the filter. The blend
        // mode and modulation set on it stay behind, but every case creates a texture of its own.
        auto* native = static_cast<SdlTexture*>(texture.get())->Native();
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        auto byte = [](float v) { return static_cast<Uint8>(std::lround(v * 255)); };
        SDL_SetTextureColorMod(native, byte(c.color.r), byte(c.color.g), byte(c.color.b));
        SDL_SetTextureAlphaMod(native, byte(c.color.a));
        // Centre of the screen plus the offset, less half the size: a width of 57.5 without an
        // offset begins at 51.25, and with an offset of -70 at -18.75, past the left edge.
        const SDL_FRect at{kSize / 2.0f + c.offset.x - c.size.x / 2, kSize / 2.0f + c.offset.y - c.size.y / 2, c.size.x,
                           c.size.y};
        SDL_RenderCopyF(_sdl, native, nullptr, &at);
        std::vector<std::uint8_t> reference(kSize * kSize * 4);
        ASSERT_EQ(SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, reference.data(), kSize * 4), 0);
        EXPECT_LE(MaxDifference(drawn, reference), c.within);
        auto gone = image.GetNode().DetachFromParent();
    }
    SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Goes through all 65536 pairs of pixel alpha and fade, so no rounding case is left out.
TEST(ScaleAlphaTest, ScalesTheAlphaAsSdlModulatesItAndKeepsTheColour) {
    std::vector<std::uint32_t> row(256), out(256);
    // Alpha sits in the top byte and the colour in the lower three. The same colour everywhere
    // makes any spill from the alpha visible.
    for (std::uint32_t a = 0; a < 256; ++a) row[a] = a << 24 | 0x00a1b2c3u;
    for (int alpha = 0; alpha < 256; ++alpha) {
        ScaleAlpha(row.data(), out.data(), 256, static_cast<std::uint8_t>(alpha));
        for (std::uint32_t a = 0; a < 256; ++a) {
            // Whole-number division drops the remainder: a pixel alpha of 200 faded by 128 gives
            // 25600 / 255 = 100. Rounding to the nearest instead would differ by one step for many
            // pairs.
            ASSERT_EQ(out[a] >> 24, a * static_cast<std::uint32_t>(alpha) / 255) << "alpha " << alpha << ", pixel alpha " << a;
            ASSERT_EQ(out[a] & 0x00ffffffu, 0x00a1b2c3u);
        }
    }
}

// The reference is a separate texture faded by SDL itself. It is drawn over a frame in which the
// tested picture is invisible, so both ways blend with the same background.
TEST_F(RendererTest, AFadedSeeThroughPictureBlendsAsSdlsOwnFadeWhereverItLands) {
    struct Case {
        const char* name;
        float alpha;
        Vec2 at;  // the picture's centre, from the screen's
    };
    const Case cases[] = {
        {"half faded", 0.5f, {0, 0}},
        {"nearly clear", 0.01f, {0, 0}},
        {"nearly opaque", 0.99f, {11.25f, -7.5f}},
        {"past the top-left corner", 0.4f, {-87.5f, 79}},
        {"past the bottom-right corner", 0.7f, {81, -76.25f}},
    };
    Add(Picture(true), {0.1f, 0.05f}, 20, {1.4f, 1.4f}, Color::White());  // something to show through
    const ImageData picture = Picture(false);
    SDL_Texture* reference = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 40, 40);
    SDL_UpdateTexture(reference, nullptr, picture.rgba.data(), 40 * 4);
    SDL_SetTextureBlendMode(reference, SDL_BLENDMODE_BLEND);
    auto& image = AddPanel({0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40});
    auto& canvas = *_canvas->GetComponent<Canvas>();
    canvas.referenceResolution = {kSize, kSize};  // canvas pixels are the screen's
    image.sprite = Sprite::FromTexture(_renderer->CreateTexture(ImageData(picture)), "picture", 100);
    auto& layout = *image.GetNode().GetComponent<RectTransform>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At alpha zero the picture leaves no mark on the frame, but its rectangle is still worked
        // out for the new position.
        image.color = Color::White().WithAlpha(0);  // laid out, not drawn
        layout.anchoredPosition = c.at;
        Frame();
        // SDL's own fade of the same picture, where the frame puts it: the plain way.
        const Rect r = ScreenRectOf(layout, canvas);
        // Confirms that a canvas pixel is a screen pixel; at any other size the picture would be
        // scaled as well as faded.
        ASSERT_FLOAT_EQ(r.w, 40);
        // Rounded to the nearest byte: 0.5 becomes 128 and 0.01 becomes 3.
        SDL_SetTextureAlphaMod(reference, static_cast<Uint8>(std::lround(c.alpha * 255)));
        const SDL_FRect dst{r.x, r.y, r.w, r.h};
        SDL_RenderCopyF(_sdl, reference, nullptr, &dst);
        std::vector<std::uint8_t> plain(kSize * kSize * 4);
        SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, plain.data(), kSize * 4);
        image.color = Color::White().WithAlpha(c.alpha);
        auto faded = Frame();
        // Makes sure that the picture took the way for faded copies, as another way might match
        // SDL just as well.
        EXPECT_EQ(_renderer->Stats().fadedCopies, 1);
        EXPECT_LE(MaxDifference(plain, faded), 2);
    }
    // Made directly with SDL, so the test destroys it itself, before TearDown destroys the SDL
    // renderer it belongs to.
    SDL_DestroyTexture(reference);
}

TEST_F(RendererTest, TheStillBottomPutBackFromItsKeptLayerMatchesDrawingEachItemAndFollowsEveryChangeUnderIt) {
    // The reference: a renderer with the same past whose bottom never holds still, as an unseen
    // picture under everything moves each frame it draws.
    Renderer reference(_sdl, TD_FONTS_DIR);
    // Five units are 500 pixels, far outside the screen. It is the first picture after the camera,
    // so it lies under all the others, and its movement keeps the reference's bottom changing
    // without touching a pixel.
    auto& unseen = Add(Picture(false), {-5, -5}, 0, {1, 1}, Color::White());
    auto& sprite = Add(Picture(false), {-0.25f, 0.2f}, 0, {1, 1}, Color::White());
    auto& faded = Add(Picture(false), {0.2f, -0.1f}, 0, {1, 1}, {1, 1, 1, 0.6f});
    auto& scaled = Add(Picture(false), {-0.3f, -0.3f}, 0, {1.3f, 1.2f}, Color::White());
    auto pixels = std::make_shared<PixelTexture>(16, 16, 0x8000ff00u);
    Add(Picture(true), {0.3f, 0.35f}, 0, {1, 1}, Color::White()).sprite = Sprite::FromTexture(pixels, "pixels", 100);
    auto& top = AddPanel({0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40});
    _canvas->GetComponent<Canvas>()->keepStillBottom = true;
    auto& label = _canvas->CreateChild("Label");
    label.AddComponent<RectTransform>().sizeDelta = {120, 30};
    auto& text = label.AddComponent<Text>();
    text.text = "kept";
    text.fontSize = 20;
    // The label was added after the panel and would be drawn over it. The panel goes last so that
    // it is the moving top and the text belongs to the still part.
    top.GetNode().SetAsLastSibling();
    top.sprite = Sprite::FromTexture(_renderer->CreateTexture(Picture(false)), "top", 100);
    auto& topRect = *top.GetNode().GetComponent<RectTransform>();

    // Draws the same scene with both renderers, requires equal pixels and returns how many items
    // the tested one put back from its layer. The unseen picture is hidden for the tested
    // renderer, whose bottom can then hold still, and shown and moved for the reference.
    auto compare = [&] {
        unseen.GetNode().SetActive(false);
        auto layered = Frame();
        EXPECT_TRUE(_renderer->Drawn(text).has_value()) << "a text the layer holds is still known as shown";
        const int kept = _renderer->Stats().keptItems;
        unseen.GetNode().SetActive(true);
        unseen.GetNode().SetLocalPosition(unseen.GetNode().LocalPosition() + Vec2{0.01f, 0});
        reference.Draw(_root, {kSize, kSize});
        std::vector<std::uint8_t> drawn(layered.size());
        SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, drawn.data(), kSize * 4);
        SDL_RenderPresent(_sdl);
        // Makes sure that the reference drew every item; with a layer of its own it could repeat
        // the same mistake.
        EXPECT_EQ(reference.Stats().keptItems, 0);
        EXPECT_EQ(MaxDifference(layered, drawn), 0);
        return kept;
    };
    struct Change {
        const char* change;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the top alone moves", [] {}},
        {"a picture under the top moves", [&] { sprite.GetNode().SetLocalPosition(Vec2{-0.2f, 0.2f}); }},
        {"a picture under the top is redrawn", [&] { pixels->Pixels()[1] = 0; pixels->MarkDirty(); }},
        {"a text under the top changes", [&] { text.text = "kopt"; }},
        {"the top goes under the text", [&] { top.GetNode().SetSiblingIndex(0); }},
        {"a faded picture under them fades more", [&] { faded.color.a = 0.5f; }},
        // Drawn the plain way until its new size holds, then from a scaled copy: the layer takes the copy.
        {"a scaled picture under them grows", [&] { scaled.GetNode().SetLocalScale(Vec2{1.45f, 1.3f}); }},
    };
    // Gives the layer time to form, so that the first case can expect it to be in use at once.
    for (int frame = 0; frame < 6; ++frame) compare();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.apply();
        // The first entry changes nothing under the top, so its layer must go on being used. Each
        // of the others must do without the layer in the frame right after the change.
        const bool first = &c == &changes[0];
        EXPECT_EQ(compare() > 0, first) << "a change under the layer is drawn, not put back stale";
        int kept = 0;
        // Only the last of the sixteen frames has to use the layer again, but the pixels are
        // compared in all of them, including those in which the layer is rebuilt.
        for (int frame = 0; frame < 16; ++frame) {
            topRect.anchoredPosition.x += 3;  // the top goes on moving
            kept = compare();
        }
        EXPECT_GT(kept, 0) << "what holds still under the top is put back from the layer";
    }
    _canvas->GetComponent<Canvas>()->keepStillBottom = false;
    for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(compare(), 0) << "no canvas of the frame asks for a layer";
}

// Keeping a layer pays only if it serves for a while. Here the middle picture changes every fifth
// frame, and the renderer is expected to give up on the layer.
TEST_F(RendererTest, ABottomThatChangesEveryFewFramesSoonStopsBeingKept) {
    Add(Picture(false), {-0.3f, 0}, 0, {1, 1}, Color::White());
    auto& changing = Add(Picture(false), {0, 0}, 0, {1, 1}, Color::White());
    Add(Picture(false), {0.3f, 0}, 0, {1, 1}, Color::White());
    AddPanel({0.5f, 0.5f}, {0.5f, 0.5f}, {20, 20});
    _canvas->GetComponent<Canvas>()->keepStillBottom = true;
    int keptLater = 0;
    for (int frame = 0; frame < 100; ++frame) {
        // The green switches between 0.4 and 0.9, so each of these frames really brings a new
        // colour.
        if (frame % 5 == 0) changing.color.g = changing.color.g > 0.5f ? 0.4f : 0.9f;
        Frame();
        // Counts frames, not items. The first fifty are left out, as the renderer may still try a
        // layer while it learns how often the bottom changes.
        if (frame >= 50) keptLater += _renderer->Stats().keptItems > 0;
    }
    EXPECT_EQ(keptLater, 0) << "a layer that lasts a frame or two costs a copy for nothing";
}

// The counterpart to the rule that a copy on screen is never pushed out: having been drawn in the
// last frame does not protect a copy when the current frame has no use for it.
TEST_F(RendererTest, CopiesOfPicturesTheFrameNoLongerHasMakeRoomForTheOnesThatReplacedThem) {
    // A level replaced by the next: the old copies were drawn the frame before, but nothing draws them now.
    constexpr std::int64_t kCopyBytes = 48 * 48 * 4;
    // Room for two copies of 9216 bytes but not three, so both new pictures can get theirs only if
    // both old ones go.
    _renderer->SetCopyBudget(kCopyBytes * 5 / 2);
    Add(Picture(false), {-0.3f, 0}, 0, {1.2f, 1.2f}, Color::White());
    Add(Picture(false), {0.3f, 0}, 0, {1.2f, 1.2f}, Color::White());
    Frame();
    ASSERT_EQ(_renderer->Stats().copiesMade, 2);
    while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
    Add(Picture(false), {-0.3f, 0.2f}, 0, {1.2f, 1.2f}, Color::White());
    Add(Picture(false), {0.3f, 0.2f}, 0, {1.2f, 1.2f}, Color::White());
    Frame();
    // Both are made in the very first frame of the new pictures, so the room has to be found
    // within that frame and not a frame later.
    EXPECT_EQ(_renderer->Stats().copiesMade, 2);
}

}  // namespace
}  // namespace td
