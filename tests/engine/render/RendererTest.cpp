// The software renderer's shortcuts must not show: a picture drawn from a cached copy (scaled,
// tinted, faded or turned), or copied without blending because it is opaque, lands on the same
// pixels as the plain draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/Renderer.h"
#include "engine/scene/Graphics.h"

namespace td {
namespace {

constexpr int kSize = 160;

// A 40x40 picture: colour ramps, and (unless opaque) a soft alpha ramp with a clear rim.
ImageData Picture(bool opaque) {
    ImageData image{40, 40, std::vector<std::uint8_t>(40 * 40 * 4)};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            auto* p = &image.rgba[static_cast<size_t>((y * 40 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 6);
            p[1] = static_cast<std::uint8_t>(y * 6);
            p[2] = static_cast<std::uint8_t>(200 - x * 2);
            bool rim = x < 3 || y < 3 || x > 36 || y > 36;
            p[3] = opaque ? 255 : rim ? 0 : static_cast<std::uint8_t>(120 + x * 3);
        }
    return image;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        _window = SDL_CreateWindow("test", 0, 0, kSize, kSize, 0);
        _sdl = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(_sdl, nullptr) << SDL_GetError();
        _renderer = std::make_unique<Renderer>(_sdl, TD_FONTS_DIR);
        auto& camera = _root.CreateChild("Camera").AddComponent<Camera>();
        camera.orthographicSize = 0.8f;  // 100 pixels a unit
        camera.background = {0.2f, 0.6f, 0.3f, 1};
    }
    void TearDown() override {
        while (_root.ChildCount() > 0) _root.Child(0).DetachFromParent();
        _renderer.reset();
        if (_sdl) SDL_DestroyRenderer(_sdl);
        if (_window) SDL_DestroyWindow(_window);
        SDL_Quit();
    }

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

    std::vector<std::uint8_t> Frame() {
        _renderer->Draw(_root, {kSize, kSize});
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        EXPECT_EQ(SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kSize * 4), 0);
        SDL_RenderPresent(_sdl);
        return pixels;
    }

    static int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        return worst;
    }

    Node _root{"Scene"};
    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(RendererTest, ACachedCopyDrawsTheSamePixelsAsThePlainDraw) {
    struct Case {
        const char* name;
        float degrees;
        Vec2 scale;
        Color color;
        Vec2 at{0.0537f, -0.0312f};
    };
    const Case cases[] = {
        {"turned", 30, {1, 1}, Color::White()},
        {"turned, tinted and faded", 75, {1, 1}, {1, 0.5f, 0.4f, 0.6f}},
        {"turned and stretched", 140, {1.7f, 0.6f}, Color::White()},
        {"upright and faded", 0, {1, 1}, {1, 1, 1, 0.4f}},
        {"upright, tinted and faded", 0, {1, 1}, {0.5f, 1, 1, 0.7f}},
        // Only the part on screen is kept: it must land where the whole would.
        {"stretched past the edges", 0, {2, 3}, {1, 0.8f, 0.8f, 1}, {0.6f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (_root.ChildCount() > 1) _root.Child(1).DetachFromParent();
        auto background = Frame();
        Add(Picture(false), c.at, c.degrees, c.scale, c.color);
        auto plain = Frame();  // the first draws take the plain way; a copy is made once the picture holds still
        ASSERT_GT(MaxDifference(plain, background), 40);
        std::vector<std::uint8_t> cached;
        for (int frame = 0; frame < 16; ++frame) cached = Frame();  // past the steady fade too
        EXPECT_LE(MaxDifference(plain, cached), 2);
    }
}

TEST_F(RendererTest, AnOpaquePictureCopiedUnblendedMatchesABlendedOne) {
    // The twin has one clear texel in a corner, so it is blended everywhere; elsewhere they must agree.
    ImageData opaque = Picture(true), twin = Picture(true);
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
        for (int frame = 0; frame < 4; ++frame) drawn = Frame();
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

TEST_F(RendererTest, AnInvisibleSpriteLeavesTheScreenAsItWas) {
    auto empty = Frame();
    Add(Picture(false), {0, 0}, 30, {1, 1}, {1, 1, 1, 0});
    Add(Picture(true), {0.1f, 0}, 0, {1, 1}, {1, 1, 1, 0});
    EXPECT_EQ(MaxDifference(empty, Frame()), 0);
    EXPECT_EQ(_renderer->Stats().triangles, 0);
}

}  // namespace
}  // namespace td
