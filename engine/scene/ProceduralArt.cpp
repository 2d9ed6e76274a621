#include "engine/scene/ProceduralArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace td {

std::shared_ptr<Sprite> DrawProceduralSprite(int width, int height, std::string name,
                                             const std::function<Color(float, float)>& shade, int samples,
                                             float pixelsPerUnit) {
    auto texture = std::make_shared<PixelTexture>(width, height);
    auto& pixels = texture->Pixels();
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
    texture->MarkDirty();
    return Sprite::FromTexture(texture, std::move(name), pixelsPerUnit);
}

std::shared_ptr<Sprite> VerticalGradientSprite(Color top, Color bottom, std::string name) {
    return DrawProceduralSprite(2, 64, std::move(name), [top, bottom](float, float y) {
        float t = std::clamp((y - 0.5f) / 63.0f, 0.0f, 1.0f);
        return Color{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), 1};
    }, 1);
}

}  // namespace td
