#include "engine/render/ScaledWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace td {

namespace {
// SDL's linear stretch in 16.16 fixed point, fractions cut to 7 bits (SDL_stretch.c).
constexpr int kPrecision = 7;
constexpr int kFracOne = 1 << kPrecision;

// Where SDL samples along one axis of src texels stretched to dst pixels.
struct Axis {
    int start = 0, step = 0, leftPad = 0, rightPad = 0, texels = 0, pixels = 0;

    Axis(int src, int dst) : texels(src), pixels(dst) {
        step = static_cast<int>((static_cast<std::uint32_t>(src) << 16) / static_cast<std::uint32_t>(dst));
        // The first pixel's centre as SDL rounds it, then back by half a texel.
        start = static_cast<int>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
        std::int64_t at = start;
        for (int i = 0; i < dst; ++i, at += step) {
            if (at < 0) ++leftPad;
            else if (static_cast<int>(static_cast<std::uint32_t>(at) >> 16) > src - 2) ++rightPad;
        }
    }
    // The two texels pixel i blends and the second one's weight (of kFracOne); past the ends, the edge texel.
    void Sample(int i, int& first, int& second, int& frac) const {
        if (i < leftPad) {
            first = 0, second = 1, frac = 0;
        } else if (i >= pixels - rightPad) {
            first = texels - 2, second = texels - 1, frac = kFracOne;
        } else {
            auto at = static_cast<std::uint32_t>(start + i * step);
            first = static_cast<int>(at >> 16), second = first + 1;
            frac = static_cast<int>((at >> (16 - kPrecision)) & (kFracOne - 1));
        }
    }
    // Rows past the ends repeat the edge row, unblended.
    void SampleRow(int i, int& first, int& second, int& frac) const {
        if (i < leftPad || i >= pixels - rightPad) {
            first = second = i < leftPad ? 0 : texels - 1;
            frac = 0;
        } else {
            Sample(i, first, second, frac);
        }
    }
};
}  // namespace

void StretchWindowLinear(TexelView source, int dw, int dh, SDL_Rect window, std::uint8_t* out, int outPitch) {
    const Axis across(source.width, dw), down(source.height, dh);
    struct Column {
        int first, second, frac;
    };
    std::vector<Column> columns(static_cast<size_t>(window.w));
    int lowest = source.width, highest = 0;
    for (int x = 0; x < window.w; ++x) {
        auto& c = columns[static_cast<size_t>(x)];
        across.Sample(window.x + x, c.first, c.second, c.frac);
        lowest = std::min(lowest, c.first);
        highest = std::max(highest, c.second);
    }
    // Each row blends its two source rows once per texel it uses, then across per pixel; the sums
    // stay whole (at most 128 × 255, which fits 16 bits), as in SDL's SSE2 path, rounded once at the end.
    std::vector<std::int16_t> blended(static_cast<size_t>(source.width) * 4);
#if defined(__SSE2__)
    // Per column, the weights of its two texels as (keep, frac) 16-bit pairs, one pair a channel.
    std::vector<int> weights(columns.size());
    for (size_t x = 0; x < columns.size(); ++x) weights[x] = (columns[x].frac << 16) | (kFracOne - columns[x].frac);
#endif
    for (int y = 0; y < window.h; ++y) {
        int top = 0, bottom = 0, fracDown = 0;
        down.SampleRow(window.y + y, top, bottom, fracDown);
        const std::uint8_t* upper = source.texels + static_cast<std::ptrdiff_t>(top) * source.pitch;
        const std::uint8_t* lower = source.texels + static_cast<std::ptrdiff_t>(bottom) * source.pitch;
        const int keepDown = kFracOne - fracDown;
        for (int i = lowest * 4; i < (highest + 1) * 4; ++i)
            blended[static_cast<size_t>(i)] = static_cast<std::int16_t>(keepDown * upper[i] + fracDown * lower[i]);
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        for (int x = 0; x < window.w; ++x) {
            const Column& c = columns[static_cast<size_t>(x)];
            const std::int16_t* left = &blended[static_cast<size_t>(c.first) * 4];
            const std::int16_t* right = &blended[static_cast<size_t>(c.second) * 4];
#if defined(__SSE2__)
            __m128i pair = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(right)));
            __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pair, _mm_set1_epi32(weights[static_cast<size_t>(x)])), 2 * kPrecision);
            sum = _mm_packs_epi32(sum, sum);
            const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
            std::memcpy(row + x * 4, &packed, 4);
#else
            const int keep = kFracOne - c.frac;
            for (int k = 0; k < 4; ++k)
                row[x * 4 + k] = static_cast<std::uint8_t>((keep * left[k] + c.frac * right[k]) >> (2 * kPrecision));
#endif
        }
    }
}

bool CopyScaledPastTheEdges([[maybe_unused]] SDL_Renderer* renderer, [[maybe_unused]] SDL_Texture* texture,
                            [[maybe_unused]] const SDL_Rect& src, [[maybe_unused]] const SDL_Rect& placed,
                            [[maybe_unused]] const SDL_Rect& target) {
#if defined(__SSE2__)
    // The filter above is the one SDL uses with SSE2; elsewhere SDL keeps its own way.
    SDL_Rect window, output = target;
    // On the screen, the window's own size bounds what SDL draws.
    if (!SDL_GetRenderTarget(renderer) && SDL_GetRendererOutputSize(renderer, &output.w, &output.h) == 0)
        SDL_IntersectRect(&target, &output, &output);
    if (!SDL_IntersectRect(&placed, &output, &window)) return true;  // nothing shows: nothing to draw
    const bool past = window.w != placed.w || window.h != placed.h;
    const bool scaled = placed.w != src.w || placed.h != src.h;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    SDL_GetTextureScaleMode(texture, &mode);
    if (!past || !scaled || mode != SDL_ScaleModeLinear || src.w < 2 || src.h < 2 || SDL_BYTESPERPIXEL(format) != 4)
        return false;
    // Worth it only when the picture read back and the part shown weigh less than the whole scaled.
    const std::int64_t whole = std::int64_t{placed.w} * placed.h, shown = std::int64_t{window.w} * window.h;
    if (2 * (std::int64_t{src.w} * src.h + shown) >= whole) return false;

    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    SDL_BlendMode blend;
    Uint8 r, g, b, a;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);

    // The picture's texels as they are (no texture gives them up but by drawing it somewhere).
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, src.w, src.h);
    SDL_Texture* shownPart = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, window.w, window.h);
    bool ok = copy && shownPart;
    std::vector<std::uint8_t> texels;
    if (ok) {
        texels.resize(static_cast<size_t>(src.w) * static_cast<size_t>(src.h) * 4);
        SDL_SetRenderTarget(renderer, copy);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ok = SDL_RenderCopy(renderer, texture, &src, nullptr) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, format, texels.data(), src.w * 4) == 0;
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetRenderTarget(renderer, previous);
    }
    if (copy) SDL_DestroyTexture(copy);
    void* pixels = nullptr;
    int pitch = 0;
    ok = ok && SDL_LockTexture(shownPart, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        // Written in place: the shown part is the only picture-sized block this makes.
        SDL_Rect part{window.x - placed.x, window.y - placed.y, window.w, window.h};
        StretchWindowLinear({texels.data(), src.w, src.h, src.w * 4}, placed.w, placed.h, part,
                            static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(shownPart);
    }
    if (ok) {
        // Blended and tinted as SDL's own temporary surface would be.
        SDL_SetTextureBlendMode(shownPart, blend);
        SDL_SetTextureColorMod(shownPart, r, g, b);
        SDL_SetTextureAlphaMod(shownPart, a);
        ok = SDL_RenderCopy(renderer, shownPart, nullptr, &window) == 0;
    }
    if (shownPart) SDL_DestroyTexture(shownPart);
    return ok;
#else
    return false;
#endif
}

}  // namespace td
