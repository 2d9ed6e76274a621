#pragma once
// What the renderer draws: textures, sprites, sprite renderers and cameras.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace td {

// A picture in the renderer's memory. The platform layer makes them; the scene only holds them.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Unique for the process's life, so caches can't mistake a new texture for a freed one.
    std::uint64_t Serial() const { return _serial; }
    // Changes whenever the pixels do.
    virtual std::uint64_t ContentVersion() const { return 0; }

private:
    static std::uint64_t NextSerial();
    std::uint64_t _serial = NextSerial();
};

// A texture written texel by texel on the frame thread (the scratch cover); the renderer uploads
// it again whenever Version() changes.
class PixelTexture final : public Texture {
public:
    PixelTexture(int width, int height, std::uint32_t fill = 0);
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    // RGBA8, row by row from the top; 0xAABBGGRR in memory order R,G,B,A.
    std::vector<std::uint8_t>& Pixels() {
        if (_dropped) Reload();
        return _pixels;
    }
    const std::vector<std::uint8_t>& Pixels() const {
        if (_dropped) Reload();
        return _pixels;
    }
    void MarkDirty() { ++_version; }
    std::uint64_t Version() const { return _version; }
    std::uint64_t ContentVersion() const override { return _version; }

    // A picture that can be fetched again unchanged (drawn once, kept on disk) may leave memory
    // while the renderer holds its copy; Pixels() brings it back. `reload` fills width × height × 4
    // bytes, or returns false.
    void SetReload(std::function<bool(std::vector<std::uint8_t>&)> reload) { _reload = std::move(reload); }
    // Frees the pixels if they can be reloaded; else keeps them.
    void DropPixels();
    bool HoldsPixels() const { return !_dropped; }

private:
    void Reload() const;

    int _width, _height;
    mutable std::vector<std::uint8_t> _pixels;
    mutable bool _dropped = false;
    std::function<bool(std::vector<std::uint8_t>&)> _reload;
    std::uint64_t _version = 1;
};

// Decoded pixels, RGBA8 row by row from the top.
struct ImageData {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Turns decoded pixels into a texture of the renderer in use (or a PixelTexture without one).
using TextureFactory = std::function<std::shared_ptr<Texture>(ImageData&&)>;
std::shared_ptr<Texture> MakePixelTexture(ImageData&& image);

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;               // texels, top-left origin
    Vec2 pivot{0.5f, 0.5f};  // fraction of the rect, from the bottom-left
    float pixelsPerUnit = 100;
    std::string name;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name,
                                               float pixelsPerUnit = 100);
    Vec2 SizeInUnits() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

// Draws a sprite at its node in world space.
class SpriteRenderer final : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    // When set, the sprite is stretched to this size in world units instead of its own.
    std::optional<Vec2> size;
    // Turns to and fro all the time (a canopy on its strings): software may draw it at its angle
    // rounded to a degree and its place to the pixel, from copies made once.
    bool sways = false;

    Vec2 DrawSize() const { return size ? *size : (sprite ? sprite->SizeInUnits() : Vec2{}); }
    // The sprite's corners in world space: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec2, 4> WorldCorners() const;
    bool ContainsWorldPoint(Vec2 p) const;
};

// Orthographic world camera: shows 2 × orthographicSize world units vertically around its node.
class Camera final : public Component {
public:
    float orthographicSize = 5;
    Color background{0.53f, 0.81f, 0.92f, 1};
    bool clearBackground = true;

    Vec2 WorldToScreen(Vec2 world, Vec2 screenSize) const;
    Vec2 ScreenToWorld(Vec2 screen, Vec2 screenSize) const;
    float UnitsToPixels(Vec2 screenSize) const { return screenSize.y / (2 * orthographicSize); }
    static float Aspect(Vec2 screenSize) { return screenSize.y > 0 ? screenSize.x / screenSize.y : 1; }
};

// Finds the first active camera in a tree.
Camera* FindCamera(Node& root);

}  // namespace td
