// A picture scaled past its target's edges, painted from the part that shows, lands on exactly the
// pixels SDL's software renderer gives by scaling it whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/render/ScaledWindow.h"

namespace td {
namespace {

// Noise with hard edges in every channel: any texel or weight off by one shows.
std::vector<std::uint8_t> Texels(int w, int h) {
    // The seed comes from the size alone, so 40 by 30 gives 40 * 131 + 30 = 5270 and the same
    // bytes on each run: a failing case can be repeated.
    std::mt19937 random(static_cast<unsigned>(w * 131 + h));
    std::vector<std::uint8_t> texels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The first draw decides between full 255 and a second draw from 0 to 255, so about half the
    // bytes sit at the top of the range.
    for (auto& t : texels) t = static_cast<std::uint8_t>(random() % 2 ? 255 : random() % 256);
    return texels;
}

TEST(ScaledWindowTest, TheShownPartMatchesSdlsWholeStretchTexelForTexel) {
    struct Case {
        const char* name;
        int sw, sh, dw, dh;
        // Measured in pixels of the scaled picture, not of the source, and it must lie inside dw
        // by dh: the expected bytes are read from the whole stretch at this offset. In the first
        // case 37 + 160 = 197 of 290 columns.
        SDL_Rect window;
    };
    const Case cases[] = {
        {"zoomed, past every edge", 40, 30, 290, 221, {37, 41, 160, 120}},
        {"zoomed, past the left and top", 40, 40, 157, 203, {60, 83, 97, 120}},
        {"zoomed, past the right and bottom", 33, 47, 250, 301, {0, 0, 111, 97}},
        {"just wider, its edges' padding shown", 64, 64, 71, 70, {0, 0, 71, 70}},
        {"shrunk", 300, 200, 97, 61, {11, 7, 50, 40}},
        {"two texels across", 2, 2, 400, 300, {150, 100, 100, 100}},
        {"one row of pixels", 17, 9, 123, 77, {5, 76, 100, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texels = Texels(c.sw, c.sh);
        // The surface borrows the vector's memory instead of copying it, so texels has to outlive
        // it.
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), c.sw, c.sh, 32, c.sw * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(source && whole);
        ASSERT_EQ(SDL_SoftStretchLinear(source, nullptr, whole, nullptr), 0) << SDL_GetError();

        std::vector<std::uint8_t> part(static_cast<size_t>(c.window.w) * static_cast<size_t>(c.window.h) * 4);
        StretchWindowLinear({texels.data(), c.sw, c.sh, c.sw * 4}, c.dw, c.dh, c.window, part.data(), c.window.w * 4);
        int differing = 0;
        for (int y = 0; y < c.window.h; ++y)
            for (int x = 0; x < c.window.w * 4; ++x) {
                // SDL's rows are pitch bytes apart and may be padded, while part is packed at
                // window.w * 4. In the first case the window's first byte is at 41 * pitch + 37 *
                // 4.
                auto expected = static_cast<const std::uint8_t*>(whole->pixels)[(c.window.y + y) * whole->pitch + c.window.x * 4 + x];
                differing += part[static_cast<size_t>(y * c.window.w * 4 + x)] != expected;
            }
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(source);
    }
}

// Through the renderer: a copy into a target smaller than the scaled picture, tinted, faded and
// blended or not, equals SDL's own copy, and takes the shown-part way where it saves memory.
TEST(ScaledWindowTest, ACopyPastTheTargetsEdgesDrawsWhatSdlDraws) {
    // SDL picks its video driver during SDL_Init, so this comes first; the dummy driver needs no
    // display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A texture takes its scale quality from this hint when it is created, so the hint must
    // precede the picture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 64, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    auto texels = Texels(40, 30);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 40, 30);
    SDL_UpdateTexture(picture, nullptr, texels.data(), 40 * 4);

    struct Case {
        const char* name;
        SDL_Rect src, placed;
        SDL_BlendMode blend;
        SDL_Color mod;
        // The expected return value. The first case would scale to 310 * 233 = 72230 pixels to
        // show 160 * 120 = 19200; "hardly past" shows 62 * 58 = 3596 of 3840, too little to gain.
        bool shownPart;
    };
    const Case cases[] = {
        {"zoomed past every edge, unblended", {0, 0, 40, 30}, {-53, -31, 310, 233}, SDL_BLENDMODE_NONE, {255, 255, 255, 255}, true},
        {"zoomed past the left, tinted", {0, 0, 40, 30}, {-120, 10, 260, 199}, SDL_BLENDMODE_NONE, {255, 180, 90, 255}, true},
        {"part of the picture, faded and blended", {5, 3, 30, 20}, {-7, -91, 251, 180}, SDL_BLENDMODE_BLEND, {255, 255, 255, 140}, true},
        {"hardly past: SDL's way", {0, 0, 40, 30}, {-2, -2, 64, 60}, SDL_BLENDMODE_BLEND, {255, 255, 255, 255}, false},
        {"inside: SDL's way", {0, 0, 40, 30}, {3, 5, 50, 40}, SDL_BLENDMODE_NONE, {255, 255, 255, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> drawn[2];
        // Way 0 is SDL's own copy, the reference; way 1 tries the shown part first. Each starts on
        // a fresh target, so nothing carries over.
        for (int way = 0; way < 2; ++way) {
            SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 160, 120);
            SDL_SetRenderTarget(renderer, target);
            SDL_SetRenderDrawColor(renderer, 30, 90, 200, 255);
            // The background matters where the picture is blended and where it doesn't reach: the
            // faded case ends at row 89 of 120.
            SDL_RenderClear(renderer);
            SDL_SetTextureBlendMode(picture, c.blend);
            SDL_SetTextureColorMod(picture, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(picture, c.mod.a);
            if (way == 0) {
                SDL_RenderCopy(renderer, picture, &c.src, &c.placed);
            } else {
                EXPECT_EQ(CopyScaledPastTheEdges(renderer, picture, c.src, c.placed, {0, 0, 160, 120}), c.shownPart);
                // On false the caller still has to draw. Had the refused call already painted, the
                // blended case would be blended twice and differ.
                if (!c.shownPart) SDL_RenderCopy(renderer, picture, &c.src, &c.placed);
            }
            drawn[way].resize(160 * 120 * 4);
            // Reads the current target, so it must run before the target is reset.
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, drawn[way].data(), 160 * 4);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_DestroyTexture(target);
        }
        int worst = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) worst = std::max(worst, std::abs(drawn[0][i] - drawn[1][i]));
        EXPECT_EQ(worst, 0);
    }
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
}  // namespace td
