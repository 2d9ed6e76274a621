#include "engine/scene/ProceduralArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/scene/ArtCache.h"

namespace td {

namespace {
// The cache key: the name and size, and the shade itself at a grid of points, so two pictures
// that share a name but not their colours (a parameter left out of the name) never swap. The
// shades are rounded far below a colour step: another build's maths (the browser's) may differ in
// the last bit of a sine and must still find the pictures drawn for it.
std::string ArtKey(int width, int height, const std::string& name, const std::function<Color(float, float)>& shade,
                   int samples) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            Color c = shade((static_cast<float>(gx) + 0.37f) * static_cast<float>(width) / 8,
                            (static_cast<float>(gy) + 0.61f) * static_cast<float>(height) / 8);
            for (float v : {c.r, c.g, c.b, c.a}) {
                auto bits = static_cast<std::uint32_t>(std::lround(static_cast<double>(v) * 4096.0));
                hash = (hash ^ bits) * 0x100000001b3ULL;
            }
        }
    return fmt::format("{}|{}x{}|{}|{:016x}", name, width, height, samples, hash);
}

// The picture never changes and the cache has its pixels: it holds none of its own until the
// renderer makes its copy (most screens' pictures wait for their screen, some never show).
void Reloadable(PixelTexture& texture, const std::shared_ptr<ArtCache>& cache, const std::string& key) {
    if (!cache->Reloads()) return;
    texture.SetReload([cache, key, width = texture.Width(), height = texture.Height()](std::vector<std::uint8_t>& out) {
        auto kept = cache->Find(key);
        if (!kept || kept->width != width || kept->height != height) return false;
        out = std::move(kept->rgba);
        return true;
    });
    texture.DropPixels();
}
}  // namespace

std::shared_ptr<Sprite> DrawProceduralSprite(int width, int height, std::string name,
                                             const std::function<Color(float, float)>& shade, int samples,
                                             float pixelsPerUnit) {
    auto texture = std::make_shared<PixelTexture>(width, height);
    auto& pixels = texture->Pixels();
    auto cache = SharedArtCache();
    std::string key;
    if (cache) {
        key = ArtKey(width, height, name, shade, samples);
        if (auto kept = cache->Find(key); kept && kept->width == width && kept->height == height) {
            pixels = std::move(kept->rgba);
            Reloadable(*texture, cache, key);
            texture->MarkDirty();
            return Sprite::FromTexture(texture, std::move(name), pixelsPerUnit);
        }
    }
    const float n = static_cast<float>(samples * samples);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    Color c = shade(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples),
                                    static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples));
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // Un-premultiplied, so a stretched soft edge keeps its colour instead of going dark.
            if (a <= 0) {
                Color centre = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                r = centre.r;
                g = centre.g;
                b = centre.b;
            }
            float inv = a > 0 ? 1 / a : 1;
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            pixels[i] = byte(r * inv);
            pixels[i + 1] = byte(g * inv);
            pixels[i + 2] = byte(b * inv);
            pixels[i + 3] = byte(a / n);
        }
    if (cache && cache->Keep(key, {width, height, pixels})) Reloadable(*texture, cache, key);
    texture->MarkDirty();
    return Sprite::FromTexture(texture, std::move(name), pixelsPerUnit);
}

std::shared_ptr<Sprite> VerticalGradientSprite(Color top, Color bottom, std::string name) {
    return DrawProceduralSprite(2, 64, std::move(name), [top, bottom](float, float y) {
        float t = std::clamp((y - 0.5f) / 63.0f, 0.0f, 1.0f);
        return Color{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), 1};
    }, 1);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

float RoundedBoxDistance(float px, float py, float cx, float cy, float halfWidth, float halfHeight, float radius) {
    float qx = std::abs(px - cx) - (halfWidth - radius), qy = std::abs(py - cy) - (halfHeight - radius);
    // sqrt, not hypot: art distances never overflow, and hypot's care costs a tenth of a start-up.
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    float outside = std::sqrt(ox * ox + oy * oy);
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

namespace {
const Color Clear{1, 1, 1, 0};
}  // namespace

std::shared_ptr<Sprite> RoundedCardSprite() {
    static auto sprite = DrawProceduralSprite(128, 128, "ui_card", [](float x, float y) {
        return RoundedBoxDistance(x, y, 64, 64, 63, 63, 24) <= 0 ? Color::White() : Clear;
    }, 3);
    return sprite;
}

std::shared_ptr<Sprite> HomeIconSprite() {
    static auto sprite = DrawProceduralSprite(96, 96, "ui_home", [](float x, float y) {
        // Roof as two thick strokes, walls as a box with a door cut out.
        float roof = std::min(SegmentDistance(x, y, 14, 48, 48, 16), SegmentDistance(x, y, 48, 16, 82, 48));
        bool walls = x >= 24 && x <= 72 && y >= 44 && y <= 84;
        bool door = x >= 41 && x <= 55 && y >= 60 && y <= 84;
        return roof <= 7 || (walls && !door) ? Color::White() : Clear;
    }, 3);
    return sprite;
}

std::shared_ptr<Sprite> DiscSprite() {
    static auto sprite = DrawProceduralSprite(64, 64, "ui_disc", [](float x, float y) {
        return std::hypot(x - 32, y - 32) <= 31 ? Color::White() : Clear;
    }, 3, 64);
    return sprite;
}

std::shared_ptr<Sprite> StarSprite() {
    static auto sprite = DrawProceduralSprite(96, 96, "ui_star", [](float x, float y) {
        // Inside when the point's radius is below the star's outline at its angle.
        float dx = x - 48, dy = y - 50;
        float r = std::hypot(dx, dy);
        float a = std::atan2(dx, -dy);
        constexpr float sector = 2 * 3.14159265f / 5;
        float t = std::abs(std::remainder(a, sector)) / (sector / 2);  // 0 at a point, 1 between
        float edge = Lerp(44.0f, 19.0f, t);
        return r <= edge ? Color::White() : Clear;
    }, 3);
    return sprite;
}

}  // namespace td
