#pragma once
// Draws the scene with SDL's 2D renderer: world sprites through the camera, then the canvases.
// Every sprite is two triangles (SDL_RenderGeometry), so rotation, tint and alpha come free.
#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/DrawList.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

// A texture in SDL's memory.
class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height) : _texture(texture), _width(width), _height(height) {}
    ~SdlTexture() override;
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    SDL_Texture* Native() const { return _texture; }

private:
    SDL_Texture* _texture;
    int _width, _height;
};

struct RenderStats {
    int drawItems = 0;
    int triangles = 0;
    int textTexturesMade = 0;
};

class Renderer {
public:
    // fontFolder holds Andika-Regular.ttf and Andika-Bold.ttf.
    Renderer(SDL_Renderer* renderer, std::string fontFolder);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    TextureFactory Factory();
    std::shared_ptr<Texture> CreateTexture(ImageData&& image);

    void Draw(Node& root, Vec2 screenSize);
    const RenderStats& Stats() const { return _stats; }

    // The current frame's pixels to a PNG file.
    bool SaveScreenshot(const std::string& path, Vec2 screenSize);
    // Measures a text at a font size, in pixels.
    Vec2 MeasureText(const std::string& text, float fontSize, bool bold);

    SDL_Renderer* Native() const { return _renderer; }

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsedFrame = 0;
    };
    // A picture kept pre-scaled (and pre-tinted) as it is drawn: in software, a scaled or tinted
    // blended copy costs a temporary surface or a slow blitter per draw; a plain 1:1 copy does not.
    struct ScaledEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsedFrame = 0;
        int hits = 0;  // consecutive frames asked for, before one is made
    };
    struct PixelEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::weak_ptr<void> owner;
    };

    SDL_Texture* NativeOf(const std::shared_ptr<Texture>& texture);
    // RGBA bytes into a texture of the renderer's format.
    void Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height);
    TTF_Font* FontFor(float size, bool bold);
    TextEntry* TextTexture(const Text& text, float pixelSize);
    void DrawSprite(const SpriteRenderer& sprite, const Camera& camera, Vec2 screenSize);
    void DrawImage(const Image& image, const Rect& rect, float alpha);
    void DrawText(const Text& text, const Rect& rect, float alpha, float scale);
    // cacheKey: the picture's serial and version when a pre-scaled copy may stand in; 0 when not.
    void DrawQuad(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, Color color, std::string_view cacheKey = {});
    void DrawGeometry(const Geometry& geometry);
    void SweepCaches();
    SDL_Texture* Scaled(SDL_Texture* texture, std::string_view cacheKey, const SDL_Rect& src, int w, int h, SDL_Color tint);
    static std::string CacheKeyOf(const Texture& texture);

    SDL_Renderer* _renderer;
    std::string _fontFolder;
    std::unordered_map<int, TTF_Font*> _fonts;  // key: pixel size * 2 + bold
    std::unordered_map<std::string, TextEntry> _texts;
    std::unordered_map<const Texture*, PixelEntry> _pixels;
    std::unordered_map<std::string, ScaledEntry> _scaled;
    std::int64_t _scaledPixels = 0;
    bool _software = false;
    Uint32 _format = SDL_PIXELFORMAT_ARGB8888;
    std::vector<std::uint8_t> _converted;
    std::uint64_t _frame = 0;
    RenderStats _stats;
    std::vector<Geometry> _custom;
    bool _ttfReady = false;
};

}  // namespace td
