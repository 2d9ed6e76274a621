#include "engine/render/Renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"

namespace td {

namespace {
SDL_Color ToSdl(Color c, float alpha = 1) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}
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
    }
}

void Renderer::Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height) {
    if (_format == SDL_PIXELFORMAT_ABGR8888) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
        return;
    }
    _converted.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ABGR8888, rgba, width * 4, _format, _converted.data(), width * 4);
    SDL_UpdateTexture(texture, nullptr, _converted.data(), width * 4);
}

Renderer::~Renderer() {
    for (auto& [key, entry] : _texts) SDL_DestroyTexture(entry.texture);
    for (auto& [key, entry] : _pixels) SDL_DestroyTexture(entry.texture);
    for (auto& [key, entry] : _scaled)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
}

std::shared_ptr<Texture> Renderer::CreateTexture(ImageData&& image) {
    SDL_Texture* texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) {
        Log::Error("Render: can't make a {}x{} texture: {}", image.width, image.height, SDL_GetError());
        return MakePixelTexture(std::move(image));
    }
    Upload(texture, image.rgba.data(), image.width, image.height);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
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
    if (!entry.texture) {
        entry.texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STREAMING,
                                          pixels->Width(), pixels->Height());
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.owner = texture;
    }
    if (entry.version != pixels->Version()) {
        Upload(entry.texture, pixels->Pixels().data(), pixels->Width(), pixels->Height());
        entry.version = pixels->Version();
    }
    return entry.texture;
}

TTF_Font* Renderer::FontFor(float size, bool bold) {
    if (!_ttfReady) return nullptr;
    int px = std::max(4, static_cast<int>(std::lround(size)));
    int key = px * 2 + (bold ? 1 : 0);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    auto path = _fontFolder + (bold ? "/Andika-Bold.ttf" : "/Andika-Regular.ttf");
    TTF_Font* font = TTF_OpenFont(path.c_str(), px);
    if (!font) Log::Error("Render: can't open the font '{}': {}", path, TTF_GetError());
    _fonts[key] = font;
    return font;
}

Renderer::TextEntry* Renderer::TextTexture(const Text& text, float pixelSize) {
    SDL_Color ink = ToSdl(text.color.WithAlpha(1)), rim = ToSdl(text.outlineColor.WithAlpha(1));
    auto key = fmt::format("{}|{}|{}|{}|{},{},{}|{},{},{}", text.text, std::lround(pixelSize), text.bold, text.outline,
                           ink.r, ink.g, ink.b, rim.r, rim.g, rim.b);
    auto& entry = _texts[key];
    entry.lastUsedFrame = _frame;
    if (entry.texture) return &entry;
    TTF_Font* font = FontFor(pixelSize, text.bold);
    if (!font) return nullptr;
    // Colours are baked in; a fade only changes the alpha at draw time.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.text.c_str(), ink);
    if (!surface) return nullptr;
    if (text.outline > 0) {
        int outline = std::max(1, static_cast<int>(std::lround(text.outline * pixelSize / text.fontSize)));
        TTF_SetFontOutline(font, outline);
        SDL_Surface* back = TTF_RenderUTF8_Blended(font, text.text.c_str(), rim);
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
    TTF_Font* font = FontFor(fontSize, bold);
    int w = 0, h = 0;
    if (font) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::DrawQuad(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, Color color,
                        std::string_view cacheKey) {
    SDL_Color c = ToSdl(color);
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
            bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
            if (_software && !cacheKey.empty() && (w != src.w || h != src.h || tinted)) {
                if (SDL_Texture* scaled = Scaled(texture, cacheKey, src, w, h, c)) {
                    texture = scaled;
                    src = {0, 0, w, h};
                    dst.w = static_cast<float>(w);
                    dst.h = static_cast<float>(h);
                    c.r = c.g = c.b = 255;  // the tint is baked into the copy
                }
            }
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.a);
            SDL_RenderCopyF(_renderer, texture, &src, &dst);
        } else {
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(_renderer, &dst);
        }
        _stats.triangles += 2;
        return;
    }
    SDL_Vertex v[4];
    const SDL_FPoint tex[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    for (int i = 0; i < 4; ++i) v[i] = {{corners[i].x, corners[i].y}, c, tex[i]};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (texture) {
        // Tint travels in the vertices here; a copy's modulation must not linger on the texture.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(_renderer, texture, v, 4, indices, 6);
    _stats.triangles += 2;
}

std::string Renderer::CacheKeyOf(const Texture& texture) {
    return fmt::format("{}.{}", texture.Serial(), texture.ContentVersion());
}

SDL_Texture* Renderer::Scaled(SDL_Texture* texture, std::string_view cacheKey, const SDL_Rect& src, int w, int h,
                              SDL_Color tint) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    auto key = fmt::format("{}|{},{},{},{}|{}x{}|{},{},{}", cacheKey, src.x, src.y, src.w, src.h, w, h, tint.r, tint.g,
                           tint.b);
    auto& entry = _scaled[key];
    bool consecutive = entry.lastUsedFrame + 1 >= _frame;
    entry.lastUsedFrame = _frame;
    if (entry.texture) return entry.texture;
    // Only sizes that hold still get a copy; a growing or shrinking picture draws the slow way.
    entry.hits = consecutive ? entry.hits + 1 : 1;
    constexpr std::int64_t kBudgetPixels = 24 * 1024 * 1024 / 4;
    if (entry.hits < 3 || _scaledPixels + std::int64_t{w} * h > kBudgetPixels) return nullptr;
    SDL_Texture* target = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the picture's own alpha, unblended
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(_renderer, texture, &src, nullptr);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderTarget(_renderer, previous);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    entry.texture = target;
    _scaledPixels += std::int64_t{w} * h;
    return target;
}

void Renderer::DrawSprite(const SpriteRenderer& sprite, const Camera& camera, Vec2 screenSize) {
    SDL_Texture* texture = NativeOf(sprite.sprite->texture);
    if (!texture) return;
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
    DrawQuad(texture, corners, uv, color, image.sprite ? CacheKeyOf(*image.sprite->texture) : std::string());
}

void Renderer::DrawText(const Text& text, const Rect& rect, float alpha, float scale) {
    if (text.text.empty()) return;
    Color color = Color::White().WithAlpha(text.color.a * alpha);
    if (color.a <= 0) return;
    float pixelSize = text.fontSize * scale;
    TextEntry* entry = TextTexture(text, pixelSize);
    if (!entry || !entry->texture) return;
    float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    if (w > rect.w && w > 0) {  // shrink to fit rather than spill over
        h *= rect.w / w;
        w = rect.w;
    }
    float x = text.align == TextAlign::Left ? rect.x : text.align == TextAlign::Right ? rect.x + rect.w - w
                                                                                       : rect.x + (rect.w - w) / 2;
    float y = rect.y + (rect.h - h) / 2;
    Vec2 corners[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    DrawQuad(entry->texture, corners, {0, 0, 1, 1}, color);
}

void Renderer::DrawGeometry(const Geometry& geometry) {
    if (geometry.vertices.empty()) return;
    SDL_Texture* texture = NativeOf(geometry.texture);
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(geometry.vertices.size());
    for (auto& v : geometry.vertices) vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       geometry.indices.empty() ? nullptr : geometry.indices.data(),
                       static_cast<int>(geometry.indices.size()));
    _stats.triangles += static_cast<int>(geometry.indices.empty() ? vertices.size() / 3 : geometry.indices.size() / 3);
}

void Renderer::Draw(Node& root, Vec2 screenSize) {
    ++_frame;
    _stats = {};
    Camera* camera = FindCamera(root);
    Color background = camera ? camera->background : Color{0.95f, 0.95f, 0.9f, 1};
    SDL_Color bg = ToSdl(background);
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(_renderer);

    auto items = BuildDrawList(root, screenSize);
    _stats.drawItems = static_cast<int>(items.size());
    for (auto& item : items) {
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                if (camera) DrawSprite(*static_cast<SpriteRenderer*>(item.component), *camera, screenSize);
                break;
            case DrawItem::Kind::Image: DrawImage(*static_cast<Image*>(item.component), item.screenRect, item.alpha); break;
            case DrawItem::Kind::Text:
                DrawText(*static_cast<Text*>(item.component), item.screenRect, item.alpha,
                         item.canvas ? item.canvas->scaleFactor : 1);
                break;
            case DrawItem::Kind::Custom: {
                _custom.clear();
                DrawContext context{screenSize, camera, item.screenRect, item.alpha};
                static_cast<CustomDrawable*>(item.component)->Collect(_custom, context);
                for (auto& g : _custom) DrawGeometry(g);
                break;
            }
        }
    }
    SweepCaches();
}

void Renderer::SweepCaches() {
    // Texts unseen for a few seconds go; a changing counter must not fill memory.
    if (_frame % 120 != 0) return;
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
            if (it->second.texture) {
                int w = 0, h = 0;
                SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
                _scaledPixels -= std::int64_t{w} * h;
                SDL_DestroyTexture(it->second.texture);
            }
            it = _scaled.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _pixels.begin(); it != _pixels.end();) {
        if (it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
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
