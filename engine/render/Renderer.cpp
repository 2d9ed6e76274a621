// Sections: textures and uploads; text; quads (plain copies, cached copies, faded copies, turned
// copies); sprites, images and texts; custom geometry (meshes, particles); the frame and the caches'
// upkeep; screenshots.
#include "engine/render/Renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/render/ScaledWindow.h"

namespace td {

namespace {
SDL_Color ToSdl(Color c, float alpha = 1) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// Marks (as the texture's user data) a texture with no transparent pixel: drawn unfaded it is a
// plain copy, far cheaper than a blend in software.
char kOpaqueTag;

bool IsOpaque(const std::vector<std::uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return !rgba.empty();
}

// Pixel textures up to this size are checked for opacity at each upload (drawn backgrounds); the
// big ones change every frame (the scratch cover) and are not worth the scan.
constexpr size_t kOpacityCheckPixels = 256 * 256;

bool IsOpaque(SDL_Texture* texture) { return SDL_GetTextureUserData(texture) == &kOpaqueTag; }

// Cache keys as the raw bytes of their fields: built for every draw, they must cost no formatting.
class KeyBytes {
public:
    KeyBytes(std::string& out, std::string_view prefix) : _out(out) { _out.assign(prefix); }
    template <class T>
    KeyBytes& operator<<(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        _out.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    KeyBytes& operator<<(std::string_view text) {
        *this << text.size();
        _out.append(text);
        return *this;
    }

private:
    std::string& _out;
};

// A position to a step of 1/scale: jitter below it keeps the same copy.
std::int32_t Steps(float v, float scale) { return static_cast<std::int32_t>(std::lround(v * scale)); }

// Frames in a row a picture must be asked for the same way before a copy is made of it. A picture
// that was not on screen the frame before (a level or a screen just built) gets its copy at once:
// its first frames would otherwise each draw the slow way.
constexpr int kSteadyFrames = 3;
constexpr int kSteadyFadeFrames = 12;
// Translucent fills from this size are drawn as a faded copy of the colour.
constexpr std::int64_t kFadedFillPixels = 128 * 128;
constexpr int kFadedFillStep = 128;
}  // namespace

SdlTexture::~SdlTexture() {
    if (_texture) SDL_DestroyTexture(_texture);
}

Renderer::Renderer(SDL_Renderer* renderer, std::string fontFolder)
    : _renderer(renderer), _fontFolder(std::move(fontFolder)) {
    _ttfReady = TTF_WasInit() || TTF_Init() == 0;
    if (!_ttfReady) Log::Error("Render: text is unavailable: {}", TTF_GetError());
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0) {
        _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        // Textures in the renderer's own format: any other costs a conversion on every draw in software.
        if (info.num_texture_formats > 0) _format = info.texture_formats[0];
        // Opaque pictures without an alpha channel: faded, they take SDL's fast blitter, not its generic one.
        Uint32 alphaless = _format == SDL_PIXELFORMAT_ARGB8888   ? SDL_PIXELFORMAT_RGB888
                           : _format == SDL_PIXELFORMAT_ABGR8888 ? SDL_PIXELFORMAT_BGR888
                                                                 : 0;
        for (Uint32 i = 0; _software && alphaless && i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == alphaless) _opaqueFormat = alphaless;
    }
}

void Renderer::Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height) {
    Uint32 format = _format;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    if (format == SDL_PIXELFORMAT_ABGR8888) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
        return;
    }
    _converted.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ABGR8888, rgba, width * 4, format, _converted.data(), width * 4);
    SDL_UpdateTexture(texture, nullptr, _converted.data(), width * 4);
}

Renderer::~Renderer() {
    DropStills(true);
    for (Scratch* scratch : {&_stretch, &_fadeScratch})
        if (scratch->texture) SDL_DestroyTexture(scratch->texture);
    for (auto& [key, entry] : _texts) SDL_DestroyTexture(entry.texture);
    for (auto& [key, entry] : _pixels) Release(entry);
    for (auto& [key, entry] : _scaled)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
}

std::shared_ptr<Texture> Renderer::CreateTexture(ImageData&& image) {
    bool opaque = IsOpaque(image.rgba);
    // See-through pictures stay readable in software: a faded draw scales their alpha itself.
    SDL_Texture* texture = SDL_CreateTexture(_renderer, opaque && _opaqueFormat ? _opaqueFormat : _format,
                                             _software && !opaque ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                             image.width, image.height);
    if (!texture) {
        Log::Error("Render: can't make a {}x{} texture: {}", image.width, image.height, SDL_GetError());
        return MakePixelTexture(std::move(image));
    }
    Upload(texture, image.rgba.data(), image.width, image.height);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (opaque) SDL_SetTextureUserData(texture, &kOpaqueTag);
    return std::make_shared<SdlTexture>(texture, image.width, image.height);
}

TextureFactory Renderer::Factory() {
    return [this](ImageData&& image) { return CreateTexture(std::move(image)); };
}

SDL_Texture* Renderer::NativeOf(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    if (auto* sdl = dynamic_cast<SdlTexture*>(texture.get())) return sdl->Native();
    auto* pixels = dynamic_cast<PixelTexture*>(texture.get());
    if (!pixels) return nullptr;
    auto& entry = _pixels[texture.get()];
    // A freed picture's address may come back as a new one before the sweep: its copy is stale.
    if (entry.texture && entry.owner.expired()) {
        Release(entry);
        entry = {};
    }
    if (!entry.texture) {
        entry.texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STREAMING,
                                          pixels->Width(), pixels->Height());
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.owner = texture;
        ++_stats.pixelTexturesMade;
    }
    entry.lastUsedFrame = _frame;
    if (entry.version != pixels->Version()) {
        Upload(entry.texture, pixels->Pixels().data(), pixels->Width(), pixels->Height());
        entry.version = pixels->Version();
        bool opaque = pixels->Pixels().size() / 4 <= kOpacityCheckPixels && IsOpaque(pixels->Pixels());
        SDL_SetTextureUserData(entry.texture, opaque ? &kOpaqueTag : nullptr);
        pixels->DropPixels();  // only a picture that can be read back: this copy stands in for it
    }
    return entry.texture;
}

void Renderer::Release(PixelEntry& entry) {
    SDL_DestroyTexture(entry.texture);
    if (entry.stretched) SDL_DestroyTexture(entry.stretched);
}

TTF_Font* Renderer::FontFor(float size, bool bold, bool cjk) {
    if (!_ttfReady) return nullptr;
    if (cjk && _cjkFontMissing) return FontFor(size, bold, false);  // boxes beat no text at all
    int px = std::max(4, static_cast<int>(std::lround(size)));
    int key = px * 4 + (cjk ? 2 : 0) + (bold ? 1 : 0);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    // Andika has no Chinese: such texts take the Chinese font, which has the Latin letters too.
    const char* weight = bold ? "Bold" : "Regular";
    const std::string file = !cjk       ? fmt::format("/Andika-{}.ttf", weight)
                             : _cjkWhole ? fmt::format("/NotoSansSC-{}.otf", weight)
                                         : fmt::format("/NotoSansSC-Names-{}.otf", weight);
    auto path = _fontFolder + file;
    TTF_Font* font = TTF_OpenFont(path.c_str(), px);
    if (!font) {
        Log::Error("Render: can't open the font '{}': {}", path, TTF_GetError());
        if (cjk) {
            _cjkFontMissing = true;
            return FontFor(size, bold, false);
        }
    }
    _fonts[key] = font;
    return font;
}

void Renderer::RefreshCjkFont() {
    // The browser fetches the whole Chinese font with the Chinese clips; until it lands, the small
    // one with the languages' own names ("中文") stands in, and what it drew is drawn again after.
    if (_cjkWhole || _cjkCheckedFrame == _frame + 1) return;
    _cjkCheckedFrame = _frame + 1;
    std::error_code error;
    if (!std::filesystem::exists(_fontFolder + "/NotoSansSC-Regular.otf", error)) return;
    _cjkWhole = true;
    _cjkFontMissing = false;  // the stand-in may have been missing; the whole font is here now
    for (auto it = _fonts.begin(); it != _fonts.end();) {
        if ((it->first & 2) == 0) {
            ++it;
            continue;
        }
        if (it->second) TTF_CloseFont(it->second);
        it = _fonts.erase(it);
    }
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (!it->second.stopgap) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = _texts.erase(it);
    }
}

Renderer::TextEntry* Renderer::TextTexture(const Text& text, const std::string& line, float pixelSize) {
    SDL_Color ink = ToSdl(text.color.WithAlpha(1)), rim = ToSdl(text.outlineColor.WithAlpha(1));
    const bool cjk = HasCjk(line);
    if (cjk && !_cjkWhole) RefreshCjkFont();  // before the entry: finding the font may drop entries
    KeyBytes(_textKey, {}) << std::string_view(line) << std::lround(pixelSize) << text.bold << text.outline << ink.r
                           << ink.g << ink.b << rim.r << rim.g << rim.b;
    auto& entry = _texts[_textKey];
    entry.lastUsedFrame = _frame;
    if (entry.texture) {
        _drewStopgap = _drewStopgap || entry.stopgap;
        return &entry;
    }
    TTF_Font* font = FontFor(pixelSize, text.bold, cjk);
    if (!font) return nullptr;
    entry.stopgap = cjk && !_cjkWhole;
    _drewStopgap = _drewStopgap || entry.stopgap;
    // Colours are baked in; a fade only changes the alpha at draw time.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), ink);
    if (!surface) return nullptr;
    if (text.outline > 0) {
        int outline = std::max(1, static_cast<int>(std::lround(text.outline * pixelSize / text.fontSize)));
        TTF_SetFontOutline(font, outline);
        SDL_Surface* back = TTF_RenderUTF8_Blended(font, line.c_str(), rim);
        TTF_SetFontOutline(font, 0);
        if (back) {
            SDL_Rect at{outline, outline, surface->w, surface->h};
            SDL_BlitSurface(surface, nullptr, back, &at);
            SDL_FreeSurface(surface);
            surface = back;
        }
    }
    entry.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    ++_stats.textTexturesMade;
    return &entry;
}

Vec2 Renderer::MeasureText(const std::string& text, float fontSize, bool bold) {
    const bool cjk = HasCjk(text);
    if (cjk && !_cjkWhole) RefreshCjkFont();
    TTF_Font* font = FontFor(fontSize, bold, cjk);
    int w = 0, h = 0;
    if (font) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::DrawQuad(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, Color color,
                        std::string_view cacheKey) {
    SDL_Color c = ToSdl(color);
    if (c.a == 0) return;  // invisible: a faded-out maze must not cost as much as a shown one
    if (_item) _shownNow.insert(_itemShown);
    // An upright, unmirrored quad is a plain copy: far cheaper than triangles in software.
    bool upright = std::abs(corners[0].y - corners[1].y) < 0.01f && std::abs(corners[0].x - corners[3].x) < 0.01f &&
                   corners[1].x > corners[0].x && corners[0].y > corners[3].y && uv.w > 0 && uv.h > 0;
    if (upright) {
        SDL_FRect dst{corners[3].x, corners[3].y, corners[1].x - corners[0].x, corners[0].y - corners[3].y};
        if (texture) {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
                         static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
                         static_cast<int>(std::lround(uv.w * static_cast<float>(tw))),
                         static_cast<int>(std::lround(uv.h * static_cast<float>(th)))};
            int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
            // A copy of a picture reaching past the screen keeps only what shows (a background
            // stretched far wider than the screen would not fit the budget whole).
            SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), w, h}, visible;
            if (!SDL_IntersectRect(&whole, &_screen, &visible)) return;
            SDL_Rect placed{whole.x - visible.x, whole.y - visible.y, w, h};
            bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
            SDL_Texture* const original = texture;
            if (_software && !cacheKey.empty()) {
                // A faded blend has no fast blitter in software: a fade that holds still is baked in
                // too, once it has held for a while (a fade in progress would make a copy a step).
                SDL_Texture* scaled =
                    c.a != 255 ? Scaled(texture, cacheKey, src, placed, visible.w, visible.h, c, kSteadyFadeFrames) : nullptr;
                if (scaled) {
                    c = {255, 255, 255, 255};
                } else if (w != src.w || h != src.h || tinted) {
                    scaled = Scaled(texture, cacheKey, src, placed, visible.w, visible.h, {c.r, c.g, c.b, 255},
                                    SteadyFramesOfItem());
                    if (scaled) c.r = c.g = c.b = 255;
                }
                if (!scaled && w == src.w && h == src.h) {
                    // Software truncates the size: 639.99994 px would be a scaled blend, through
                    // temporary surfaces, of a picture meant to be copied 1:1.
                    dst.w = static_cast<float>(w);
                    dst.h = static_cast<float>(h);
                }
                if (scaled) {
                    texture = scaled;
                    src = {0, 0, visible.w, visible.h};
                    if (visible.w != w || visible.h != h)
                        dst = {static_cast<float>(visible.x), static_cast<float>(visible.y), static_cast<float>(visible.w),
                               static_cast<float>(visible.h)};
                    else
                        dst = {dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
                }
            }
            if (c.a != 255 && c.r == 255 && c.g == 255 && c.b == 255 &&
                FadedCopy(texture, texture != original ? &_copyKey : nullptr, src, dst, c.a)) {
                _stats.triangles += 2;
                return;
            }
            if (!_software || !StretchThenBlend(texture, src, dst, c)) {
                SDL_SetTextureBlendMode(texture, c.a == 255 && IsOpaque(texture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(texture, c.a);
                // SDL rounds the place down to whole pixels just so.
                const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                                  static_cast<int>(dst.h)};
                if (!_software || !CopyScaledPastTheEdges(_renderer, texture, src, at, _screen))
                    SDL_RenderCopyF(_renderer, texture, &src, &dst);
            }
        } else if (!FadedFill(dst, c)) {
            // An opaque colour replaces what is under it: a plain fill, not a blend a pixel.
            if (c.a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(_renderer, &dst);
            if (c.a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        }
        _stats.triangles += 2;
        return;
    }
    if (texture && _software && !cacheKey.empty() &&
        ((_sways && DrawSwaying(texture, cacheKey, corners, uv, c)) || DrawTurned(texture, cacheKey, corners, uv, c))) {
        _stats.triangles += 2;
        return;
    }
    if (texture) {
        // Tint travels in the vertices here; a copy's modulation must not linger on the texture.
        SDL_SetTextureBlendMode(texture, c.a == 255 && IsOpaque(texture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    QuadGeometry(texture, corners, uv, c);
    _stats.triangles += 2;
}

bool Renderer::StretchThenBlend(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c) {
    // Software blends a smoothly scaled picture through a temporary surface of the drawn size,
    // made, cleared and freed on every draw (a picture growing or pulsing). The same stretch into
    // a kept target, then a 1:1 blend of it, lands on the same pixels.
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);  // as SDL truncates them
    const bool blended = c.a != 255 || !IsOpaque(texture);
    if (w <= 0 || h <= 0 || (w == src.w && h == src.h) || w > _screen.w || h > _screen.h) return false;
    if (!blended && c.r == 255 && c.g == 255 && c.b == 255) return false;  // stretched straight onto the screen
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    Uint32 format = 0;
    SDL_GetTextureScaleMode(texture, &mode);
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    if (mode != SDL_ScaleModeLinear || format != _format) return false;
    const SDL_FRect at{dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
    const SDL_Rect part{0, 0, w, h};
    if (StretchByHand(texture, src, w, h, c, blended)) {
        SDL_RenderCopyF(_renderer, _fadeScratch.texture, &part, &at);
        return true;
    }
    SDL_Texture* target = ScratchOf(_stretch, _format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(_renderer, texture, &src, &part);
    SDL_SetRenderTarget(_renderer, previous);
    SDL_SetTextureBlendMode(target, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(target, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(target, c.a);
    SDL_RenderCopyF(_renderer, target, &part, &at);
    return true;
}

namespace {
// Formats whose alpha is the top byte of a 32-bit pixel: the ones a faded copy can scale.
bool AlphaOnTop(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888; }

#if defined(__SSE2__)
// A row modulated as SDL modulates a copy, (v * m) / 255 a channel; x / 255 == (x * 0x8081) >> 23 for x < 2^16.
void Modulate(std::uint32_t* row, int count, SDL_Color c, Uint32 format) {
    const std::uint32_t red = c.r * 0x8081u, blue = c.b * 0x8081u;
    const std::uint32_t m[4] = {format == SDL_PIXELFORMAT_ARGB8888 ? blue : red, c.g * 0x8081u,
                                format == SDL_PIXELFORMAT_ARGB8888 ? red : blue, c.a * 0x8081u};
    for (int i = 0; i < count; ++i) {
        std::uint32_t p = row[i], out = 0;
        for (int k = 0; k < 4; ++k) out |= ((((p >> (8 * k)) & 0xffu) * m[k]) >> 23) << (8 * k);
        row[i] = out;
    }
}
#endif
}  // namespace

bool Renderer::StretchByHand(SDL_Texture* texture, const SDL_Rect& src, int w, int h, SDL_Color c, bool blended) {
#if defined(__SSE2__)
    // SDL's own stretch costs several times the same filter written out (StretchWindowLinear),
    // and its modulated blend runs generic code: both done here into the fade scratch, which then
    // takes the plain blend (or none).
    int access = 0, tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, &access, &tw, &th);
    if (access != SDL_TEXTUREACCESS_STREAMING || !AlphaOnTop(_format) || src.w < 2 || src.h < 2 || src.x < 0 ||
        src.y < 0 || src.x + src.w > tw || src.y + src.h > th)
        return false;
    SDL_Texture* scratch = ScratchOf(_fadeScratch, _format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!scratch) return false;
    void *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    const SDL_Rect area{0, 0, w, h};
    // Locking the scratch first runs any draw still queued from it.
    if (SDL_LockTexture(scratch, &area, &to, &toPitch) != 0) return false;
    if (SDL_LockTexture(texture, &src, &from, &fromPitch) != 0) {
        SDL_UnlockTexture(scratch);
        return false;
    }
    StretchWindowLinear({static_cast<const std::uint8_t*>(from), src.w, src.h, fromPitch}, w, h, area,
                        static_cast<std::uint8_t*>(to), toPitch);
    SDL_UnlockTexture(texture);
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255)
        for (int row = 0; row < h; ++row)
            Modulate(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to) + row * toPitch), w, c, _format);
    SDL_UnlockTexture(scratch);
    SDL_SetTextureBlendMode(scratch, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(scratch, 255, 255, 255);
    SDL_SetTextureAlphaMod(scratch, 255);
    return true;
#else
    (void)texture, (void)src, (void)w, (void)h, (void)c, (void)blended;
    return false;
#endif
}

SDL_Texture* Renderer::ScratchOf(Scratch& scratch, Uint32 format, int access, int w, int h) {
    if (!scratch.texture || scratch.w < w || scratch.h < h || scratch.format != format) {
        if (scratch.texture) SDL_DestroyTexture(scratch.texture);
        scratch = {nullptr, std::max(w, scratch.w), std::max(h, scratch.h), format, 0};
        scratch.texture = SDL_CreateTexture(_renderer, format, access, scratch.w, scratch.h);
        if (!scratch.texture) {
            scratch = {};
            return nullptr;
        }
    }
    scratch.lastUsedFrame = _frame;
    return scratch.texture;
}

void Renderer::Sweep(Scratch& scratch) {
    if (scratch.texture && _frame - scratch.lastUsedFrame > 240) {
        SDL_DestroyTexture(scratch.texture);
        scratch = {};
    }
}

bool Renderer::FadedFill(const SDL_FRect& dst, SDL_Color c) {
    // Software blends a translucent fill a pixel at a time, about twice the cost of fading an
    // opaque copy of the colour (a dimmed screen behind a popup). The pixels the fill would cover,
    // as SDL rounds them:
    SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)}, at;
    if (!_software || c.a == 255 || !SDL_IntersectRect(&whole, &_screen, &at) ||
        std::int64_t{at.w} * at.h < kFadedFillPixels)
        return false;
    // The copy is a band of the colour, copied down the fill band by band: a screen's worth of
    // memory would cost more to make than its draws. A fill that grows (a popup's dimmed screen
    // swelling in) draws part of a band a size up, not a new band each frame: widths go up in
    // steps of kFadedFillStep, as far as the screen.
    const int w = std::min(_screen.w, (at.w + kFadedFillStep - 1) / kFadedFillStep * kFadedFillStep);
    const int h = kFadedFillStep;
    KeyBytes(_copyKey, "F") << c.r << c.g << c.b << w << h;
    SDL_Texture* solid = Baked(_copyKey, w, h, true, 1, [&] {
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(_renderer);
    });
    if (!solid) return false;
    SDL_SetTextureBlendMode(solid, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(solid, 255, 255, 255);
    SDL_SetTextureAlphaMod(solid, c.a);
    for (int y = at.y; y < at.y + at.h; y += h) {
        const SDL_Rect part{0, 0, at.w, std::min(h, at.y + at.h - y)}, band{at.x, y, part.w, part.h};
        SDL_RenderCopy(_renderer, solid, &part, &band);
    }
    return true;
}

void ScaleAlpha(const std::uint32_t* from, std::uint32_t* to, int count, std::uint8_t alpha) {
    // SDL's own modulation, (a * alpha) / 255, exactly: x / 255 == (x * 0x8081) >> 23 for x < 2^16.
    const std::uint32_t m = alpha * 0x8081u;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        to[i] = (p & 0x00ffffffu) | ((((p >> 24) * m) >> 23) << 24);
    }
}

bool Renderer::FadedCopy(SDL_Texture* texture, const std::string* copyKey, const SDL_Rect& src, const SDL_FRect& dst,
                         Uint8 alpha) {
    // SDL blends a see-through picture with an alpha modulation a pixel at a time in generic code,
    // six times slower than its plain blend. Drawn 1:1, the picture's alpha is scaled here into a
    // scratch texture, which then takes the plain blend.
    if (!_software || alpha == 255 || src.w <= 0 || src.h <= 0 || static_cast<int>(dst.w) != src.w ||
        static_cast<int>(dst.h) != src.h)
        return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_QueryTexture(texture, &format, &access, &tw, &th);
    if (!AlphaOnTop(format) || src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    if (access != SDL_TEXTUREACCESS_STREAMING) {
        if (!copyKey || !(texture = Readable(*copyKey))) return false;
    }
    SDL_Texture* scratch = ScratchOf(_fadeScratch, format, SDL_TEXTUREACCESS_STREAMING, src.w, src.h);
    if (!scratch) return false;
    SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_BLEND);
    void *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    const SDL_Rect area{0, 0, src.w, src.h};
    // Locking the scratch first runs any draw still queued from it. Only software hands a lock the
    // texture's own pixels, so only it may read them this way.
    if (SDL_LockTexture(scratch, &area, &to, &toPitch) != 0) return false;
    if (SDL_LockTexture(texture, &src, &from, &fromPitch) != 0) {
        SDL_UnlockTexture(scratch);
        return false;
    }
    for (int row = 0; row < src.h; ++row)
        ScaleAlpha(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from) + row * fromPitch),
                   reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to) + row * toPitch), src.w, alpha);
    SDL_UnlockTexture(texture);
    SDL_UnlockTexture(scratch);
    SDL_RenderCopyF(_renderer, scratch, &area, &dst);
    ++_stats.fadedCopies;
    return true;
}

SDL_Texture* Renderer::Readable(const std::string& copyKey) {
    // A copy is painted as a render target, which cannot be read as it is; the first faded draw
    // moves it into a texture that can.
    auto it = _scaled.find(copyKey);
    if (it == _scaled.end()) return nullptr;
    SDL_Texture* copy = it->second.texture;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_QueryTexture(copy, &format, &access, &w, &h);
    if (access == SDL_TEXTUREACCESS_STREAMING) return copy;
    SDL_Texture* readable = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!readable) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(readable, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        ok = SDL_SetRenderTarget(_renderer, copy) == 0 && SDL_RenderReadPixels(_renderer, nullptr, format, pixels, pitch) == 0;
        SDL_SetRenderTarget(_renderer, previous);
        SDL_UnlockTexture(readable);
    }
    if (!ok) {
        SDL_DestroyTexture(readable);
        return nullptr;
    }
    SDL_SetTextureBlendMode(readable, SDL_BLENDMODE_BLEND);
    SDL_SetTextureUserData(readable, SDL_GetTextureUserData(copy));
    SDL_DestroyTexture(copy);
    it->second.texture = readable;
    return readable;
}

void Renderer::QuadGeometry(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, SDL_Color c) {
    SDL_Vertex v[4];
    const SDL_FPoint tex[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    for (int i = 0; i < 4; ++i) v[i] = {{corners[i].x, corners[i].y}, c, tex[i]};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, texture, v, 4, indices, 6);
}

bool Renderer::DrawTurned(SDL_Texture* texture, std::string_view cacheKey, const Vec2 corners[4], const Rect& uv,
                          SDL_Color c) {
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    int x = static_cast<int>(std::floor(minX)), y = static_cast<int>(std::floor(minY));
    int w = static_cast<int>(std::ceil(maxX)) - x, h = static_cast<int>(std::ceil(maxY)) - y;
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return false;
    // Whole-pixel moves keep the same copy; its triangles land on the same pixels as they would on screen.
    Vec2 local[4];
    for (int i = 0; i < 4; ++i) local[i] = corners[i] - Vec2{static_cast<float>(x), static_cast<float>(y)};
    // The fade stays out of the copy: a fading maze keeps its copies.
    KeyBytes key(_copyKey, cacheKey);
    key << 'T' << Steps(uv.x, 1e4f) << Steps(uv.y, 1e4f) << Steps(uv.w, 1e4f) << Steps(uv.h, 1e4f);
    for (const Vec2& corner : local) key << Steps(corner.x, 1e3f) << Steps(corner.y, 1e3f);
    key << c.r << c.g << c.b;
    SDL_Texture* turned = TurnedCopy(texture, local, uv, c, w, h, SteadyFramesOfItem());
    if (!turned) return false;
    DrawCopy(turned, x, y, w, h, c.a);
    return true;
}

bool Renderer::DrawSwaying(SDL_Texture* texture, std::string_view cacheKey, const Vec2 corners[4], const Rect& uv,
                           SDL_Color c) {
    const Vec2 across = corners[1] - corners[0], up = corners[3] - corners[0];
    const float w = across.Length(), h = up.Length();
    if (w < 1 || h < 1 || w > 2048 || h > 2048) return false;
    // Only a rectangle turned, neither sheared nor mirrored: up is across turned a quarter (y grows down).
    const Vec2 along = across * (1 / w), upward{along.y, -along.x};
    if ((up - upward * h).Length() > 0.01f * h) return false;
    // Every copy turns about its middle, so one serves each place and each parachute.
    constexpr float kStep = kSwayStepDegrees * 3.14159265f / 180;
    const int step = static_cast<int>(std::lround(std::atan2(along.y, along.x) / kStep));
    const float angle = static_cast<float>(step) * kStep, cs = std::cos(angle), sn = std::sin(angle);
    const int cw = static_cast<int>(std::ceil(std::abs(w * cs) + std::abs(h * sn))) + 2;
    const int ch = static_cast<int>(std::ceil(std::abs(w * sn) + std::abs(h * cs))) + 2;
    const Vec2 middle{static_cast<float>(cw) / 2, static_cast<float>(ch) / 2};
    const Vec2 x{cs * w, sn * w}, y{sn * h, -cs * h};
    const Vec2 local[4] = {middle - x * 0.5f - y * 0.5f, middle + x * 0.5f - y * 0.5f, middle + x * 0.5f + y * 0.5f,
                           middle - x * 0.5f + y * 0.5f};
    KeyBytes key(_copyKey, cacheKey);
    key << 'W' << Steps(uv.x, 1e4f) << Steps(uv.y, 1e4f) << Steps(uv.w, 1e4f) << Steps(uv.h, 1e4f) << step
        << Steps(w, 1e3f) << Steps(h, 1e3f) << c.r << c.g << c.b;
    SDL_Texture* turned = TurnedCopy(texture, local, uv, c, cw, ch, 1);
    if (!turned) return false;
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    DrawCopy(turned, static_cast<int>(std::lround(centre.x - middle.x)), static_cast<int>(std::lround(centre.y - middle.y)),
             cw, ch, c.a);
    return true;
}

SDL_Texture* Renderer::TurnedCopy(SDL_Texture* texture, const Vec2 local[4], const Rect& uv, SDL_Color tint, int w, int h,
                                  int steadyFrames) {
    return Baked(_copyKey, w, h, false, steadyFrames, [&] {
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the picture's own alpha, unblended
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        QuadGeometry(texture, local, uv, {tint.r, tint.g, tint.b, 255});
        SDL_SetTextureBlendMode(texture, mode);
    });
}

void Renderer::DrawCopy(SDL_Texture* copy, int x, int y, int w, int h, Uint8 alpha) {
    const SDL_FRect at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    if (alpha != 255 && FadedCopy(copy, &_copyKey, {0, 0, w, h}, at, alpha)) return;
    SDL_SetTextureAlphaMod(copy, alpha);
    SDL_Rect dst{x, y, w, h};
    SDL_RenderCopy(_renderer, copy, nullptr, &dst);
}

namespace {
// A sprite or image with its picture. The picture is part of it: a level built where the last one
// was freed may get its addresses back. Its serial, not its version: a picture redrawn every frame
// stays the same one.
std::uint64_t ItemIdentity(const Component* item, const std::shared_ptr<Texture>& texture) {
    return (texture ? texture->Serial() : 0) * 0x9e3779b97f4a7c15ULL ^ std::hash<const void*>{}(item);
}
}  // namespace

void Renderer::BeginItem(const Component* item, const std::shared_ptr<Texture>& texture) {
    _item = item;
    _itemShown = ItemIdentity(item, texture);
}

int Renderer::SteadyFramesOfItem() const {
    return _item && !_shownBefore.contains(_itemShown) ? 1 : kSteadyFrames;
}

std::string_view Renderer::CacheKeyOf(const Texture& texture) {
    KeyBytes(_textureKey, {}) << texture.Serial() << texture.ContentVersion();
    return _textureKey;
}

SDL_Texture* Renderer::Scaled(SDL_Texture* texture, std::string_view cacheKey, const SDL_Rect& src,
                              const SDL_Rect& placed, int w, int h, SDL_Color tint, int steadyFrames) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    KeyBytes(_copyKey, cacheKey) << 'S' << src << placed << w << h << tint;
    return Baked(_copyKey, w, h, tint.a == 255 && IsOpaque(texture), steadyFrames, [&] {
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the picture's own alpha, unblended
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        if (!CopyScaledPastTheEdges(_renderer, texture, src, placed, {0, 0, w, h}))
            SDL_RenderCopy(_renderer, texture, &src, &placed);
        SDL_SetTextureBlendMode(texture, mode);
    });
}

SDL_Texture* Renderer::Baked(const std::string& key, int w, int h, bool opaque, int steadyFrames,
                             const std::function<void()>& paint) {
    if (auto made = _scaled.find(key); made != _scaled.end()) {
        made->second.lastUsedFrame = _frame;
        made->second.drawer = _item ? _itemShown : 0;
        if (_composing) _keptCopies.push_back(key);
        return made->second.texture;
    }
    // Only what holds still gets a copy; a growing, turning or fading picture draws the slow way.
    // Frames, not draws, count: cards flipping side by side ask for the same size several times a
    // frame. Keys not asked for in the last frame are forgotten, so a spinning sprite costs no memory.
    int& frames = _steady[key];
    if (frames == 0) {
        auto before = _steadyBefore.find(key);
        frames = before == _steadyBefore.end() ? 1 : before->second + 1;
    }
    if (frames < steadyFrames) return nullptr;
    if (_scaledPixels + std::int64_t{w} * h > _budgetPixels) EvictUnseen(std::int64_t{w} * h);
    if (_scaledPixels + std::int64_t{w} * h > _budgetPixels) return nullptr;
    SDL_Texture* target =
        SDL_CreateTexture(_renderer, opaque && _opaqueFormat ? _opaqueFormat : _format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    paint();
    SDL_SetRenderTarget(_renderer, previous);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    if (opaque) SDL_SetTextureUserData(target, &kOpaqueTag);
    _scaled[key] = {target, _frame, _item ? _itemShown : 0};
    if (_composing) _keptCopies.push_back(key);
    _scaledPixels += std::int64_t{w} * h;
    ++_stats.copiesMade;
    return target;
}

void Renderer::DrawSprite(const SpriteRenderer& sprite, const Camera& camera, Vec2 screenSize) {
    SDL_Texture* texture = NativeOf(sprite.sprite->texture);
    if (!texture) return;
    BeginItem(&sprite, sprite.sprite->texture);
    _sways = sprite.sways;
    auto world = sprite.WorldCorners();
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = camera.WorldToScreen(world[i], screenSize);
    float tw = static_cast<float>(sprite.sprite->texture->Width()), th = static_cast<float>(sprite.sprite->texture->Height());
    const Rect& r = sprite.sprite->rect;
    Rect uv{r.x / tw, r.y / th, r.w / tw, r.h / th};
    if (sprite.flipX) uv = {uv.x + uv.w, uv.y, -uv.w, uv.h};
    DrawQuad(texture, screen, uv, sprite.color, CacheKeyOf(*sprite.sprite->texture));
}

void Renderer::DrawImage(const Image& image, const Rect& rect, float alpha) {
    Color color = image.color.WithAlpha(image.color.a * alpha);
    if (color.a <= 0) return;
    Rect target = rect;
    SDL_Texture* texture = image.sprite ? NativeOf(image.sprite->texture) : nullptr;
    BeginItem(&image, image.sprite ? image.sprite->texture : nullptr);
    Rect uv{0, 0, 1, 1};
    if (image.sprite && texture) {
        float tw = static_cast<float>(image.sprite->texture->Width());
        float th = static_cast<float>(image.sprite->texture->Height());
        const Rect& r = image.sprite->rect;
        uv = {r.x / tw, r.y / th, r.w / tw, r.h / th};
        if (image.uvRect) uv = {uv.x + image.uvRect->x * uv.w, uv.y + image.uvRect->y * uv.h,
                                image.uvRect->w * uv.w, image.uvRect->h * uv.h};
        if (image.preserveAspect && r.h > 0 && rect.h > 0) {
            float aspect = (r.w * (image.uvRect ? image.uvRect->w : 1)) / (r.h * (image.uvRect ? image.uvRect->h : 1));
            float w = rect.w, h = rect.w / aspect;
            if (h > rect.h) {
                h = rect.h;
                w = rect.h * aspect;
            }
            target = {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
        }
    } else if (image.sprite) {
        return;  // a picture that is not ready yet draws nothing, not a white box
    }
    // Screen y grows downward: corners in the order the quad expects (bottom-left first).
    Vec2 corners[4] = {{target.x, target.y + target.h},
                       {target.x + target.w, target.y + target.h},
                       {target.x + target.w, target.y},
                       {target.x, target.y}};
    DrawQuad(texture, corners, uv, color, image.sprite ? CacheKeyOf(*image.sprite->texture) : std::string_view());
}

void Renderer::DrawText(const Text& text, const Rect& rect, float alpha, float scale) {
    if (text.text.empty()) return;
    Color color = Color::White().WithAlpha(text.color.a * alpha);
    if (color.a <= 0) return;
    if (text.minFontSize > 0) {
        DrawFittedText(text, rect, color, scale);
        return;
    }
    float pixelSize = text.fontSize * scale;
    TextEntry* entry = TextTexture(text, text.text, pixelSize);
    if (!entry || !entry->texture) return;
    float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    if (w > rect.w && w > 0) {  // shrink to fit rather than spill over
        pixelSize *= rect.w / w;
        h *= rect.w / w;
        w = rect.w;
    }
    float x = text.align == TextAlign::Left ? rect.x : text.align == TextAlign::Right ? rect.x + rect.w - w
                                                                                       : rect.x + (rect.w - w) / 2;
    float y = rect.y + (rect.h - h) / 2;
    Vec2 corners[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    DrawQuad(entry->texture, corners, {0, 0, 1, 1}, color);
    _drawnTexts.emplace_back(&text, DrawnText{{x, y, w, h}, pixelSize, 1, false});
}

const FittedText& Renderer::Fitted(const Text& text, Vec2 box, float scale) {
    KeyBytes(_fitKey, {}) << std::string_view(text.text) << std::lround(box.x) << std::lround(box.y)
                          << std::lround(text.fontSize * scale * 4) << std::lround(text.minFontSize * scale * 4)
                          << text.maxLines << text.bold;
    auto& entry = _fits[_fitKey];
    entry.lastUsedFrame = _frame;
    if (entry.fit.fontSize > 0) return entry.fit;
    // Measured with one font and scaled: widths grow with the size all but a pixel of hinting (the
    // draw squeezes that pixel), and every size tried would open a font of its own.
    const float reference = std::max(1.0f, std::floor(text.fontSize * scale));
    TTF_Font* font = FontFor(reference, text.bold, HasCjk(text.text));
    entry.fit = FitText(text.text, {std::floor(box.x), std::floor(box.y)}, text.fontSize * scale,
                        text.minFontSize * scale, text.maxLines, [font, reference](std::string_view line, float size) {
                            int w = 0, h = 0;
                            if (font) TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h);
                            return Vec2{static_cast<float>(w), static_cast<float>(h)} * (size / reference);
                        });
    return entry.fit;
}

void Renderer::DrawFittedText(const Text& text, const Rect& rect, Color color, float scale) {
    if (HasCjk(text.text) && !_cjkWhole) RefreshCjkFont();  // the fit measures with the font that draws
    // Fitted to the box as laid out: a punch or a popup growing in scales the lines, never refits them.
    const auto* layout = text.GetNode().GetComponent<RectTransform>();
    const Vec2 box = layout ? Vec2{layout->rect.w * scale, layout->rect.h * scale} : Vec2{rect.w, rect.h};
    if (box.x <= 0 || box.y <= 0) return;
    const Vec2 grow{rect.w / box.x, rect.h / box.y};
    const FittedText& fit = Fitted(text, box, scale);
    if (fit.lines.empty()) return;
    // Lines a pitch apart, the block centred on the box; each texture centred on its line.
    const float pitch = fit.fontSize * FitLinePitch;
    const float blockTop = (box.y - pitch * static_cast<float>(fit.lines.size())) / 2;
    float left = box.x, right = 0;
    for (size_t i = 0; i < fit.lines.size(); ++i) {
        TextEntry* entry = TextTexture(text, fit.lines[i], fit.fontSize);
        if (!entry || !entry->texture) continue;
        float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
        if (w > box.x) {  // the hinting's pixel
            h *= box.x / w;
            w = box.x;
        }
        const float x = text.align == TextAlign::Left ? 0 : text.align == TextAlign::Right ? box.x - w : (box.x - w) / 2;
        const float y = blockTop + pitch * (static_cast<float>(i) + 0.5f) - h / 2;
        const Rect at{rect.x + x * grow.x, rect.y + y * grow.y, w * grow.x, h * grow.y};
        Vec2 corners[4] = {{at.x, at.y + at.h}, {at.x + at.w, at.y + at.h}, {at.x + at.w, at.y}, {at.x, at.y}};
        DrawQuad(entry->texture, corners, {0, 0, 1, 1}, color);
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    if (right <= left) return;
    const float lines = static_cast<float>(fit.lines.size());
    const Rect drawn{rect.x + left * grow.x, rect.y + blockTop * grow.y, (right - left) * grow.x, pitch * lines * grow.y};
    _drawnTexts.emplace_back(&text, DrawnText{drawn, fit.fontSize, static_cast<int>(fit.lines.size()), fit.cut});
}

std::optional<Renderer::DrawnText> Renderer::Drawn(const Text& text) const {
    for (const auto& [which, drawn] : _drawnTexts)
        if (which == &text) return drawn;
    return std::nullopt;
}

namespace {
// Four vertices at base, indexed 0 1 2 0 2 3, as an upright one-colour rectangle: bottom-left first.
bool IsUprightQuad(const Geometry& g, size_t at) {
    static const int pattern[6] = {0, 1, 2, 0, 2, 3};
    if (at + 6 > g.indices.size()) return false;
    int base = g.indices[at];
    if (base < 0 || static_cast<size_t>(base) + 4 > g.vertices.size()) return false;
    for (int i = 0; i < 6; ++i)
        if (g.indices[at + static_cast<size_t>(i)] != base + pattern[i]) return false;
    const Vertex* v = &g.vertices[static_cast<size_t>(base)];
    return v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color &&
           v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y && v[0].position.x == v[3].position.x &&
           v[1].position.x == v[2].position.x && v[1].position.x > v[0].position.x && v[0].position.y > v[3].position.y &&
           v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x && v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y &&
           v[1].uv.x > v[0].uv.x && v[0].uv.y > v[3].uv.y;
}
}  // namespace

void Renderer::DrawGeometry(const Geometry& geometry) {
    if (geometry.vertices.empty()) return;
    SDL_Texture* texture = NativeOf(geometry.texture);
    if (texture && _software && DrawStretched(geometry, texture)) return;
    // Particles are upright one-colour rectangles: as copies they skip the triangle rasteriser.
    if (texture && _software && !geometry.indices.empty() && geometry.indices.size() % 6 == 0) {
        bool quads = true;
        for (size_t at = 0; quads && at < geometry.indices.size(); at += 6) quads = IsUprightQuad(geometry, at);
        if (quads) {
            // Sampled as the triangles were: the nearest texel, which is also SDL's one-pass scaled blend.
            SDL_ScaleMode scaleMode = SDL_ScaleModeLinear;
            SDL_GetTextureScaleMode(texture, &scaleMode);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            // Keyed by the picture, so one that keeps its size (a balloon floating up) gets a copy.
            const std::string key(CacheKeyOf(*geometry.texture));
            for (size_t at = 0; at < geometry.indices.size(); at += 6) {
                const Vertex* v = &geometry.vertices[static_cast<size_t>(geometry.indices[at])];
                Vec2 corners[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
                DrawQuad(texture, corners, {v[3].uv.x, v[3].uv.y, v[1].uv.x - v[3].uv.x, v[1].uv.y - v[3].uv.y}, v[0].color,
                         key);
            }
            SDL_SetTextureScaleMode(texture, scaleMode);
            return;
        }
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(geometry.vertices.size());
    for (auto& v : geometry.vertices) vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    // Opaque triangles (most of a mesh) replace what is under them: drawn unblended, software spares
    // each one a temporary surface. Runs of them and of the others go in the order given.
    const bool opaqueTexture = !texture || IsOpaque(texture);
    const bool indexed = !geometry.indices.empty();
    const int count = static_cast<int>(indexed ? geometry.indices.size() : vertices.size()) / 3 * 3;
    auto corner = [&](int i) -> const SDL_Vertex& { return vertices[static_cast<size_t>(indexed ? geometry.indices[static_cast<size_t>(i)] : i)]; };
    auto opaqueAt = [&](int i) {
        return opaqueTexture && corner(i).color.a == 255 && corner(i + 1).color.a == 255 && corner(i + 2).color.a == 255;
    };
    for (int start = 0; start < count;) {
        bool opaque = opaqueAt(start);
        int end = start + 3;
        while (end < count && opaqueAt(end) == opaque) end += 3;
        SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (texture) SDL_SetTextureBlendMode(texture, mode);
        else SDL_SetRenderDrawBlendMode(_renderer, mode);
        if (indexed)
            SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                               geometry.indices.data() + start, end - start);
        else
            SDL_RenderGeometry(_renderer, texture, vertices.data() + start, end - start, nullptr, 0);
        start = end;
    }
    if (!texture) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _stats.triangles += static_cast<int>(geometry.indices.empty() ? vertices.size() / 3 : geometry.indices.size() / 3);
}

bool Renderer::DrawStretched(const Geometry& geometry, SDL_Texture* texture) {
    // One upright quad over the whole picture, corners from the top-left clockwise, as SDL would
    // take it for a copy.
    static const int pattern[6] = {0, 1, 2, 0, 2, 3};
    if (geometry.vertices.size() != 4 || !std::equal(geometry.indices.begin(), geometry.indices.end(), pattern, pattern + 6))
        return false;
    auto found = _pixels.find(geometry.texture.get());
    if (found == _pixels.end()) return false;
    const Vertex* v = geometry.vertices.data();
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        if (!(v[i].uv == uv[i]) || !(v[i].color == v[0].color)) return false;
    if (v[0].position.y != v[1].position.y || v[2].position.y != v[3].position.y || v[0].position.x != v[3].position.x ||
        v[1].position.x != v[2].position.x || v[1].position.x <= v[0].position.x || v[3].position.y <= v[0].position.y)
        return false;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scaleMode);
    // The sizes SDL's software copy truncates to.
    const SDL_FRect dst{v[0].position.x, v[0].position.y, v[2].position.x - v[0].position.x,
                        v[2].position.y - v[0].position.y};
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    PixelEntry& entry = found->second;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (scaleMode != SDL_ScaleModeLinear || w <= 0 || h <= 0 || w > 4096 || h > 4096 || (w == tw && h == th)) return false;
    if (entry.stretched && (entry.stretchedW != w || entry.stretchedH != h)) {
        SDL_DestroyTexture(entry.stretched);
        entry.stretched = nullptr;
    }
    if (!entry.stretched) {
        entry.stretched = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!entry.stretched) return false;
        entry.stretchedW = w;
        entry.stretchedH = h;
        entry.stretchedVersion = 0;
    }
    // Software stretches with blending through a temporary surface the quad's size, made and
    // freed on every draw; stretched unblended into a kept copy once a change, the same pixels
    // cost one 1:1 blend.
    if (entry.stretchedVersion != entry.version) {
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        SDL_SetRenderTarget(_renderer, entry.stretched);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderCopy(_renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(_renderer, previous);
        entry.stretchedVersion = entry.version;
    }
    const SDL_Color c = ToSdl(v[0].color);
    SDL_SetTextureBlendMode(entry.stretched, c.a == 255 && IsOpaque(texture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(entry.stretched, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(entry.stretched, c.a);
    const SDL_FRect at{dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyF(_renderer, entry.stretched, nullptr, &at);
    _stats.triangles += 2;
    return true;
}

void Renderer::DrawStill(const Geometry& geometry) {
    if (auto held = _stills.find(geometry.stillKey); held != _stills.end()) {
        SDL_RenderCopy(_renderer, held->second.texture, nullptr, &held->second.at);
        _stats.triangles += 2;
        return;
    }
    DrawGeometry(geometry);
    // Kept from its second frame running on: a key that lasts one frame is not worth reading back.
    if (geometry.vertices.empty() || std::find(_stillAskedBefore.begin(), _stillAskedBefore.end(), geometry.stillKey) ==
                                         _stillAskedBefore.end())
        return;
    float minX = geometry.vertices[0].position.x, maxX = minX, minY = geometry.vertices[0].position.y, maxY = minY;
    for (const Vertex& v : geometry.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // A pixel more each way than the triangles reach; the pixels outside them are what lies under.
    SDL_Rect reach{static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1, 0, 0}, at;
    reach.w = static_cast<int>(std::ceil(maxX)) + 2 - reach.x;
    reach.h = static_cast<int>(std::ceil(maxY)) + 2 - reach.y;
    if (!SDL_IntersectRect(&reach, &_screen, &at)) return;
    const Uint32 format = _opaqueFormat ? _opaqueFormat : _format;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
    if (!texture) return;
    const int pitch = at.w * SDL_BYTESPERPIXEL(format);
    _converted.resize(static_cast<size_t>(pitch) * static_cast<size_t>(at.h));
    if (SDL_RenderReadPixels(_renderer, &at, format, _converted.data(), pitch) != 0 ||
        SDL_UpdateTexture(texture, nullptr, _converted.data(), pitch) != 0) {
        SDL_DestroyTexture(texture);
        return;
    }
    // Put back unblended: the picture holds what was under the triangles too.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    _stills[geometry.stillKey] = {texture, at};
}

void Renderer::DropStills(bool all) {
    // Only the pictures this frame asked for are kept: a board that changed will not look the old way again soon.
    for (auto it = _stills.begin(); it != _stills.end();) {
        if (all || std::find(_stillAsked.begin(), _stillAsked.end(), it->first) == _stillAsked.end()) {
            SDL_DestroyTexture(it->second.texture);
            it = _stills.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
// 64-bit FNV-style mixing, a word at a time: the frame's fingerprint costs far less than drawing it.
class Fingerprint {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, size);
        Mix(tail ^ (std::uint64_t{size} << 56));
    }
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    void Add(const std::string& text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    void Add(const std::shared_ptr<Texture>& texture) {
        Add(texture ? texture->Serial() : 0);
        Add(texture ? texture->ContentVersion() : 0);
    }
    std::uint64_t Value() const { return _hash; }

private:
    void Mix(std::uint64_t word) {
        _hash ^= word;
        _hash *= 0x100000001b3ULL;
        _hash ^= _hash >> 29;
    }
    std::uint64_t _hash = 0xcbf29ce484222325ULL;
};

// A still key is good only over the same pixels: what was drawn under it is part of the picture kept.
std::uint64_t StillKeyOver(std::uint64_t below, std::uint64_t key) {
    Fingerprint f;
    f.Add(below);
    f.Add(key);
    return f.Value() | 1;  // never 0, which means "not still"
}

void AddSprite(Fingerprint& f, const std::shared_ptr<Sprite>& sprite) {
    f.Add(sprite.get());
    if (!sprite) return;
    f.Add(sprite->texture);
    f.Add(sprite->rect);
}
}  // namespace

bool Renderer::Holds(std::uint64_t stillKey) { return _stills.contains(StillKeyOver(_below, stillKey)); }

std::uint64_t Renderer::Prepare(Node& root, Vec2 screenSize) {
    Fingerprint f;
    f.Add(screenSize);
    _stillAskedBefore.swap(_stillAsked);
    _stillAsked.clear();
    _camera = FindCamera(root);
    f.Add(_camera ? _camera->background : Color{});
    _items = BuildDrawList(root, screenSize);
    _custom.resize(_items.size());
    _listed.clear();
    _prefix.clear();
    _layerWanted = false;
    // Kept texts drawn by the Chinese stand-in go once the whole font is here.
    if (_keptStopgap && _layer.Count() > 0) {
        _cjkCheckedFrame = 0;  // looked for before the frame's count moves on
        RefreshCjkFont();
    }
    Fingerprint bottom;  // of the items up to each one, and which items they are (a kept text is asked for by its item)
    bottom.Add(_cjkWhole);
    for (size_t i = 0; i < _items.size(); ++i) {
        const auto& item = _items[i];
        f.Add(item.kind);
        switch (item.kind) {
            case DrawItem::Kind::Sprite: {
                const auto& sprite = *static_cast<const SpriteRenderer*>(item.component);
                if (sprite.sprite) _listed.insert(ItemIdentity(&sprite, sprite.sprite->texture));
                AddSprite(f, sprite.sprite);
                f.Add(sprite.color);
                f.Add(sprite.flipX);
                if (_camera)
                    for (Vec2 corner : sprite.WorldCorners()) f.Add(_camera->WorldToScreen(corner, screenSize));
                break;
            }
            case DrawItem::Kind::Image: {
                const auto& image = *static_cast<const Image*>(item.component);
                _listed.insert(ItemIdentity(&image, image.sprite ? image.sprite->texture : nullptr));
                AddSprite(f, image.sprite);
                f.Add(image.color);
                f.Add(image.preserveAspect);
                f.Add(image.uvRect.value_or(Rect{-1, -1, -1, -1}));
                f.Add(item.screenRect);
                f.Add(item.alpha);
                break;
            }
            case DrawItem::Kind::Text: {
                const auto& text = *static_cast<const Text*>(item.component);
                f.Add(text.text);
                f.Add(text.fontSize);
                f.Add(text.color);
                f.Add(text.align);
                f.Add(text.bold);
                f.Add(text.outline);
                f.Add(text.outlineColor);
                f.Add(text.minFontSize);
                f.Add(text.maxLines);
                f.Add(item.screenRect);
                f.Add(item.alpha);
                f.Add(item.canvas ? item.canvas->scaleFactor : 1.0f);
                break;
            }
            case DrawItem::Kind::Custom: {
                auto& geometries = _custom[i];
                geometries.clear();
                // Only software drawing gains from still pictures; elsewhere reading pixels back is the slow part.
                _below = f.Value();
                DrawContext context{screenSize, _camera, item.screenRect, item.alpha, _software ? this : nullptr};
                static_cast<CustomDrawable*>(item.component)->Collect(geometries, context);
                for (auto& g : geometries) {
                    if (g.stillKey != 0) {
                        // The key stands for the triangles, so a frame that puts them back equals one that drew them.
                        g.stillKey = StillKeyOver(_below, g.stillKey);
                        _stillAsked.push_back(g.stillKey);
                        f.Add(g.stillKey);
                        continue;
                    }
                    f.Add(g.texture);
                    f.Add(g.vertices.size());
                    f.Bytes(g.vertices.data(), g.vertices.size() * sizeof(Vertex));
                    f.Bytes(g.indices.data(), g.indices.size() * sizeof(int));
                }
                break;
            }
        }
        _layerWanted = _layerWanted || (item.canvas && item.canvas->keepStillBottom);
        bottom.Add(item.component);
        bottom.Add(f.Value());
        _prefix.push_back(bottom.Value());
    }
    return f.Value();
}

bool Renderer::CoversScreen(const DrawItem& item) {
    if (item.kind != DrawItem::Kind::Image || item.alpha < 1) return false;
    const auto& image = *static_cast<const Image*>(item.component);
    if (image.color.a < 1 || image.preserveAspect) return false;
    if (image.sprite && !IsOpaque(NativeOf(image.sprite->texture))) return false;
    const Rect& r = item.screenRect;
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= static_cast<float>(_screen.w) && r.y + r.h >= static_cast<float>(_screen.h);
}

void Renderer::Draw(Node& root, Vec2 screenSize) {
    _shown = Prepare(root, screenSize);
    Paint(screenSize);
}

bool Renderer::DrawIfChanged(Node& root, Vec2 screenSize) {
    auto fingerprint = Prepare(root, screenSize);
    if (_shown == fingerprint) return false;
    _shown = fingerprint;
    Paint(screenSize);
    return true;
}

void Renderer::Paint(Vec2 screenSize) {
    ++_frame;
    _screen = {0, 0, static_cast<int>(std::lround(screenSize.x)), static_cast<int>(std::lround(screenSize.y))};
    _steadyBefore.swap(_steady);
    _steady.clear();
    _shownBefore.swap(_shownNow);
    _shownNow.clear();
    _stats = {};
    _drawnTexts.clear();
    // The still bottom of the frame comes from the kept layer (software only: elsewhere blending is cheap).
    static const std::vector<std::uint64_t> kNoBottom;
    KeptLayer::Plan plan = _software ? _layer.Next(_layerWanted ? _prefix : kNoBottom) : KeptLayer::Plan{};
    const bool composing = plan.compose > plan.kept &&
                           _layer.BeginCompose(_renderer, _opaqueFormat ? _opaqueFormat : _format, _screen.w, _screen.h);
    if (plan.compose > plan.kept && !composing) plan = {};
    if (plan.kept == 0) _keptCopies.clear();
    _composing = composing;
    _drewStopgap = plan.kept > 0 && _keptStopgap;
    if (plan.kept > 0) {
        if (!composing) _layer.PutBack(_renderer);
        _layer.MarkUsed(_frame);
        _drawnTexts = _keptTexts;
        _shownNow.insert(_keptShown.begin(), _keptShown.end());  // on screen, though not drawn
        // Their copies stay in use, as if drawn: the layer must not outlive them and differ after.
        for (const std::string& key : _keptCopies)
            if (auto copy = _scaled.find(key); copy != _scaled.end()) copy->second.lastUsedFrame = _frame;
        _stats.triangles = _keptTriangles;
        _stats.keptItems = static_cast<int>(plan.kept);
    }
    // Under an opaque picture or colour that fills the screen, a clear is a whole screen of wasted writes.
    if (plan.kept == 0 && (_items.empty() || !CoversScreen(_items.front()))) {
        Color background = _camera ? _camera->background : Color{0.95f, 0.95f, 0.9f, 1};
        SDL_Color bg = ToSdl(background);
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(_renderer);
    }

    _stats.drawItems = static_cast<int>(_items.size());
    for (size_t i = plan.kept; i < _items.size(); ++i) {
        const auto& item = _items[i];
        _item = nullptr;  // set by the sprite or image being drawn
        _sways = false;
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                if (_camera) DrawSprite(*static_cast<SpriteRenderer*>(item.component), *_camera, screenSize);
                break;
            case DrawItem::Kind::Image: DrawImage(*static_cast<Image*>(item.component), item.screenRect, item.alpha); break;
            case DrawItem::Kind::Text:
                DrawText(*static_cast<Text*>(item.component), item.screenRect, item.alpha,
                         item.canvas ? item.canvas->scaleFactor : 1);
                break;
            case DrawItem::Kind::Custom:
                for (auto& g : _custom[i]) {
                    if (g.stillKey != 0) DrawStill(g);
                    else DrawGeometry(g);
                }
                break;
        }
        if (composing && i + 1 == plan.compose) {
            _layer.EndCompose(_renderer, plan, _prefix);
            _layer.MarkUsed(_frame);
            _keptTexts = _drawnTexts;
            _keptShown = _shownNow;
            _composing = false;
            _keptTriangles = _stats.triangles;
            _keptStopgap = _drewStopgap;
        }
    }
    // The items point into the scene, which may change before the next frame.
    _item = nullptr;
    _items.clear();
    _camera = nullptr;
    DropStills(false);
    SweepCaches();
}

void Renderer::EvictUnseen(std::int64_t pixels) {
    // Copies of screens left behind go, oldest first, until a quarter of the budget is free, so the
    // copies of a new screen are not made one a frame. The candidates are listed once a frame; a
    // copy drawn last frame by a sprite or image this frame does not have (a level just replaced)
    // is one too: nothing will draw it again soon.
    if (_lastEviction != _frame) {
        _lastEviction = _frame;
        _evictable.clear();
        for (const auto& [key, entry] : _scaled)
            if (entry.lastUsedFrame + 1 < _frame ||
                (entry.lastUsedFrame + 1 == _frame && entry.drawer != 0 && !_listed.contains(entry.drawer)))
                _evictable.emplace_back(entry.lastUsedFrame, key);
        // Oldest last, so the next to go is taken off the back.
        std::sort(_evictable.begin(), _evictable.end(), std::greater<>());
    }
    while (!_evictable.empty() && _scaledPixels + std::max(pixels, _budgetPixels / 4) > _budgetPixels) {
        auto it = _scaled.find(_evictable.back().second);
        _evictable.pop_back();
        if (it == _scaled.end() || it->second.lastUsedFrame == _frame) continue;  // drawn again since
        int w = 0, h = 0;
        SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
        _scaledPixels -= std::int64_t{w} * h;
        SDL_DestroyTexture(it->second.texture);
        _scaled.erase(it);
    }
}

void Renderer::SweepCaches() {
    // Texts unseen for a few seconds go; a changing counter must not fill memory.
    if (_frame % 120 != 0) return;
    std::erase_if(_fits, [this](const auto& fit) { return _frame - fit.second.lastUsedFrame > 240; });
    Sweep(_fadeScratch);
    Sweep(_stretch);
    _layer.Sweep(_frame);
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (_frame - it->second.lastUsedFrame > 240) {
            SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (_frame - it->second.lastUsedFrame > 240) {
            int w = 0, h = 0;
            SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
            _scaledPixels -= std::int64_t{w} * h;
            SDL_DestroyTexture(it->second.texture);
            it = _scaled.erase(it);
        } else {
            ++it;
        }
    }
    // A copy of a picture off the screen for a while goes too (a screen left behind); its pixels
    // stay with the picture (or are read back from the picture cache), uploaded again if it comes back.
    for (auto it = _pixels.begin(); it != _pixels.end();) {
        if (it->second.owner.expired() || _frame - it->second.lastUsedFrame > 240) {
            Release(it->second);
            it = _pixels.erase(it);
        } else {
            ++it;
        }
    }
}

bool Renderer::SaveScreenshot(const std::string& path, Vec2 screenSize) {
    int w = static_cast<int>(screenSize.x), h = static_cast<int>(screenSize.y);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels, surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log::Error("Render: can't save the screenshot '{}': {}", path, SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace td
