/*
 * Ties a particle system to a scene node and turns its live particles into textured quads. The
 * frame callback moves the emitter to the node before updating, and does neither while the node is
 * inactive, so particles freeze then. Collect copies the particles into a reused buffer and
 * appends their quads to the shared output list.
 */
#include "engine/physics/ParticleView.h"

namespace td {

void ParticleView::Bind(FrameScheduler& scheduler) {
    _frames = scheduler.OnFrame([this](double dt) {
        if (GetNode().ActiveInHierarchy()) {
            system.SetPosition(Vec3(GetNode().WorldPosition(), 0));
            system.Update(static_cast<float>(dt));
        }
    });
}

void ParticleView::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    if (!context.camera || system.ParticleCount() == 0) return;
    system.GetParticles(_buffer);
    float ppu = context.camera->UnitsToPixels(context.screenSize);
    // One batch per sprite, so a frame of balloons is a handful of draw calls.
    auto batchFor = [&](const std::shared_ptr<Sprite>& s) -> Geometry& {
        // Batches already in the list are searched too, so quads join whichever one has the same
        // texture.
        for (auto& g : out)
            if (g.texture == (s ? s->texture : nullptr)) return g;
        out.push_back(Geometry{s ? s->texture : nullptr, {}, {}});
        return out.back();
    };
    for (auto& p : _buffer) {
        // The seed stays with the particle, so its sprite does not change between frames.
        const auto& s = sprites.empty() ? sprite : sprites[p.randomSeed % sprites.size()];
        Geometry& g = batchFor(s);
        Vec2 c = context.camera->WorldToScreen(p.position.XY(), context.screenSize);
        float half = p.size * ppu / 2;
        // Size is the drawn height; a 30x60 sprite gets aspect 0.5 and half the width.
        float aspect = s && s->rect.h > 0 ? s->rect.w / s->rect.h : 1;
        float hw = half * aspect, hh = half;
        Rect uv{0, 0, 1, 1};
        if (s && s->texture) {
            float tw = static_cast<float>(s->texture->Width()), th = static_cast<float>(s->texture->Height());
            uv = {s->rect.x / tw, s->rect.y / th, s->rect.w / tw, s->rect.h / th};
        }
        Color color = p.color.WithAlpha(p.color.a * context.alpha);
        // Indices count from this quad's first vertex: the second quad in a batch has base 4 and
        // adds 4, 5, 6, 4, 6, 7.
        int base = static_cast<int>(g.vertices.size());
        g.vertices.push_back({{c.x - hw, c.y + hh}, color, {uv.x, uv.y + uv.h}});
        g.vertices.push_back({{c.x + hw, c.y + hh}, color, {uv.x + uv.w, uv.y + uv.h}});
        g.vertices.push_back({{c.x + hw, c.y - hh}, color, {uv.x + uv.w, uv.y}});
        g.vertices.push_back({{c.x - hw, c.y - hh}, color, {uv.x, uv.y}});
        for (int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(base + i);
    }
}

}  // namespace td
