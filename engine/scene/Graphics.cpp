/*
 * Holds pixel data and works out where sprites land in the world and on screen. Decoded pixels
 * move into a PixelTexture, a Sprite wraps the texture with its size in units, and a
 * SpriteRenderer places that through its node's world matrix. The camera then converts between
 * world units, y-up, and screen pixels, y-down. Pixel memory may be dropped and is read back on
 * the next access to Pixels().
 */
#include "engine/scene/Graphics.h"

#include "engine/core/Log.h"

namespace td {

std::uint64_t Texture::NextSerial() {
    static std::uint64_t next = 0;  // textures are made on the frame thread only
    // Incremented before use, so serials start at 1 and 0 is never handed out.
    return ++next;
}

PixelTexture::PixelTexture(int width, int height, std::uint32_t fill)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    // fill has red in its top byte, unlike a pixel read as a little-endian word: 0xFF800040 gives
    // R 255, G 128, B 0, A 64.
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        _pixels[i] = static_cast<std::uint8_t>(fill >> 24);
        _pixels[i + 1] = static_cast<std::uint8_t>(fill >> 16);
        _pixels[i + 2] = static_cast<std::uint8_t>(fill >> 8);
        _pixels[i + 3] = static_cast<std::uint8_t>(fill);
    }
}

void PixelTexture::DropPixels() {
    if (!_reload || _dropped) return;
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(_pixels);
    _dropped = true;
}

void PixelTexture::Reload() const {
    // Cleared before the attempt, so a failed read also counts as held and is not retried on every
    // access.
    _dropped = false;
    // The size is checked as well as the result: a 2x2 picture must come back as exactly 16 bytes.
    if (_reload(_pixels) && _pixels.size() == static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) return;
    // The source went away (a cache file damaged under us): a clear picture, never a crash.
    Log::Warning("Render: a {}x{} picture could not be read back; it stays clear", _width, _height);
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
}

std::shared_ptr<Texture> MakePixelTexture(ImageData&& image) {
    auto texture = std::make_shared<PixelTexture>(image.width, image.height);
    // Replaces the buffer the constructor filled, so rgba must hold width × height × 4 bytes.
    texture->Pixels() = std::move(image.rgba);
    return texture;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    // Read before the texture is moved away below; it must not be null.
    sprite->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->texture = std::move(texture);
    sprite->name = std::move(name);
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::array<Vec2, 4> SpriteRenderer::WorldCorners() const {
    Vec2 s = DrawSize();
    Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
    // A 2x1 sprite with a centred pivot spans -1..1 by -0.5..0.5 in local space. flipX has no
    // effect on the corners.
    float left = -pivot.x * s.x, bottom = -pivot.y * s.y;
    auto m = GetNode().WorldMatrix();
    return {m.Apply({left, bottom}), m.Apply({left + s.x, bottom}), m.Apply({left + s.x, bottom + s.y}),
            m.Apply({left, bottom + s.y})};
}

bool SpriteRenderer::ContainsWorldPoint(Vec2 p) const {
    Vec2 s = DrawSize();
    Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
    // Bringing the point into local space lets a rotated or scaled sprite be tested as an upright
    // rectangle. Edges count as inside, and so do transparent texels.
    Vec2 local = GetNode().WorldMatrix().Inverse().Apply(p);
    return local.x >= -pivot.x * s.x && local.x <= (1 - pivot.x) * s.x && local.y >= -pivot.y * s.y &&
           local.y <= (1 - pivot.y) * s.y;
}

Vec2 Camera::WorldToScreen(Vec2 world, Vec2 screenSize) const {
    float ppu = UnitsToPixels(screenSize);
    Vec2 center = GetNode().WorldPosition();
    // y is subtracted because the world is y-up and the screen y-down. At 1280x800 with
    // orthographicSize 5 a unit is 80 pixels, so a point 1 right and 2 up from the camera lands at
    // (720, 240). The camera's rotation and scale play no part.
    return {screenSize.x / 2 + (world.x - center.x) * ppu, screenSize.y / 2 - (world.y - center.y) * ppu};
}

Vec2 Camera::ScreenToWorld(Vec2 screen, Vec2 screenSize) const {
    // Divided by below, so the screen height must not be zero.
    float ppu = UnitsToPixels(screenSize);
    Vec2 center = GetNode().WorldPosition();
    return {center.x + (screen.x - screenSize.x / 2) / ppu, center.y - (screen.y - screenSize.y / 2) / ppu};
}

Camera* FindCamera(Node& root) {
    Camera* found = nullptr;
    root.Visit([&](Node& n) {
        // Visit cannot stop early, so the test on found is what makes the first camera win.
        if (!found && n.ActiveInHierarchy())
            if (auto* c = n.GetComponent<Camera>(); c && c->enabled) found = c;
    });
    return found;
}

}  // namespace td
