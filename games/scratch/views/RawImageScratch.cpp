/*
 * Tracks how much of a picture has been rubbed free in two small textures kept in step: a mask
 * that holds the progress and a cover whose alpha is derived from it. Init must come before the
 * first subscription; subscribing builds both textures, then connects the input streams to the
 * brush and the fill check. Collect hands the cover to the renderer. The textures are members, so
 * a new run also replaces them for a run that is still alive.
 */
#include "games/scratch/views/RawImageScratch.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/GameSignals.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Ui.h"

namespace td {

namespace {

std::uint8_t ToByte(Color c, float Color::*channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(c.*channel, 0.0f, 1.0f) * 255.0f));
}

// The pattern repeats every 4 × 4 texels with dots at (1, 1) and (3, 3), so the rows of dots are
// staggered and one texel in eight is light.
bool IsDot(int x, int y) { return (x % 4 == 1 && y % 4 == 1) || (x % 4 == 3 && y % 4 == 3); }

}  // namespace

RawImageScratch::Brush RawImageScratch::Brush::SoftRound(int size) {
    TD_ASSERT(size > 0, "a brush needs at least one texel");
    Brush b{size, size, std::vector<float>(static_cast<size_t>(size * size))};
    const float mid = static_cast<float>(size - 1) / 2;
    const float corner = std::max(1e-6f, std::sqrt(2 * mid * mid));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            float d = std::hypot(static_cast<float>(i) - mid, static_cast<float>(j) - mid);
            b.red[static_cast<size_t>(j * size + i)] = size == 1 ? 1.0f : 1.0f - 0.7f * d / corner;
        }
    return b;
}

RawImageScratch::Brush RawImageScratch::Brush::Uniform(int width, int height, float red) {
    TD_ASSERT(width > 0 && height > 0, "a brush needs at least one texel");
    return Brush{width, height, std::vector<float>(static_cast<size_t>(width * height), red)};
}

// Clearing a run only drops its subscriptions; the subscriber is sent neither completion nor an
// error.
RawImageScratch::~RawImageScratch() {
    for (auto& weak : _runs)
        if (auto run = weak.lock()) run->Clear();
}

void RawImageScratch::Init(SignalBus& signalBus, IScratchInputService& inputService) {
    _signalBus = &signalBus;
    _inputService = &inputService;
}

// The picture is checked at the call, Init only on subscribing. If the node is gone by then, the
// subscriber is sent nothing, not even completion.
Observable<bool> RawImageScratch::CreateScratchCompletedEventObservable(std::shared_ptr<Sprite> picture) {
    TD_ASSERT(picture && picture->texture, "a scratch run needs a loaded picture; check the load's result first");
    return Observable<bool>([this, life = GetNode().Lifetime(), picture](const SinkPtr<bool>& out) {
        if (life.expired()) return;
        TD_ASSERT(_signalBus && _inputService, "call RawImageScratch::Init before starting a scratch run");
        LoadTextureForScratch(*picture);

        // The upstream's closure owns the run and _runs only watches it; expired entries are
        // dropped so the list doesn't grow with each round.
        auto run = std::make_shared<Subscriptions>();
        std::erase_if(_runs, [](const std::weak_ptr<Subscriptions>& r) { return r.expired(); });
        _runs.push_back(run);
        // Set before any source is connected, so a stop during the calls below can already clear
        // the run; the IsStopped checks then keep new subscriptions out of a cleared run.
        out->SetUpstream(Subscription([run] { run->Clear(); }));

        *run += _inputService->MovingObservable().Subscribe([this](Vec2 position) { ApplyBrushToMask(position); });
        if (out->IsStopped()) return;
        *run += _inputService->ReleasedObservable().Subscribe([this, out] {
            if (!CheckMaskForFillOfPercent(FillPercentToWin)) {
                out->Next(false);
                return;
            }
            // The run is over even if the subscriber's handler throws; its error goes on afterwards.
            std::exception_ptr thrown;
            try {
                out->Next(true);
            } catch (...) {
                thrown = std::current_exception();
            }
            out->Completed();
            if (thrown) std::rethrow_exception(thrown);
        });
        if (out->IsStopped()) return;
        *run += _signalBus->GetStream<GameInterruptedSignal>().First().Subscribe([out] {
            out->Error(std::make_exception_ptr(std::runtime_error(InterruptedMessage)));
        });
    });
}

// A 1024 × 768 picture gets 51 × 38 texels, since 51.2 and 38.4 are truncated; the minimum of one
// keeps a tiny picture from getting an empty mask.
void RawImageScratch::LoadTextureForScratch(const Sprite& picture) {
    const int width = std::max(1, static_cast<int>(static_cast<float>(picture.texture->Width()) * MaskScale));
    const int height = std::max(1, static_cast<int>(static_cast<float>(picture.texture->Height()) * MaskScale));
    _maskTex = std::make_shared<PixelTexture>(width, height, 0x000000FFu);  // red 0: covered
    _coverTex = std::make_shared<PixelTexture>(width, height);
    auto& cover = _coverTex->Pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color c = IsDot(x, y) ? dotColor : coverColor;
            size_t i = TexelIndex(x, y);
            cover[i] = ToByte(c, &Color::r);
            cover[i + 1] = ToByte(c, &Color::g);
            cover[i + 2] = ToByte(c, &Color::b);
            cover[i + 3] = 255;
        }
    _maskTex->MarkDirty();
    _coverTex->MarkDirty();
    // Without this reset, Collect would leave the new picture uncovered after an earlier
    // OpenAllImage.
    _allRevealed = false;
}

// The index is the byte offset of the texel's red. A write to the mask needs this call too, or
// drawing and progress drift apart; marking the texture dirty is left to the caller, once per
// batch.
void RawImageScratch::WriteCover(size_t index, std::uint8_t red) {
    _coverTex->Pixels()[index + 3] = static_cast<std::uint8_t>(255 - red);
}

void RawImageScratch::OpenAllImage() {
    if (!_maskTex) return;
    auto& mask = _maskTex->Pixels();
    for (size_t i = 0; i < mask.size(); i += 4) {
        mask[i] = 255;
        WriteCover(i, 255);
    }
    _maskTex->MarkDirty();
    _coverTex->MarkDirty();
    _allRevealed = true;
}

// Only red 255 counts. A 51 × 38 mask has 1938 texels, so 0.9 is met at the 1745th and the scan
// stops there. The test follows a counted texel, so an untouched mask fails even for p = 0.
bool RawImageScratch::CheckMaskForFillOfPercent(float p) const {
    if (!_maskTex) return false;
    const int width = _maskTex->Width(), height = _maskTex->Height();
    const int total = width * height;
    const auto& mask = _maskTex->Pixels();
    int count = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (mask[TexelIndex(x, y)] < 255) continue;
            ++count;
            if (static_cast<float>(count) / static_cast<float>(total) >= p) return true;
        }
    Log::Info("Check filling failed, current = {:.1f}%",
              static_cast<float>(count) / static_cast<float>(total) * 100.0f);
    return false;
}

void RawImageScratch::ApplyBrushToMask(Vec2 screenPosBottomLeft) {
    if (!_maskTex) return;
    auto* rt = GetNode().GetComponent<RectTransform>();
    const Canvas* canvas = CanvasOf(GetNode());
    TD_ASSERT(rt && canvas, "RawImageScratch belongs on a UI node (RectTransform) under a Canvas");
    const Rect screen = ScreenRectOf(*rt, *canvas);
    const Rect rect = rt->rect;
    if (screen.w <= 0 || screen.h <= 0 || rect.w <= 0 || rect.h <= 0) return;  // not laid out yet

    // Screen pixels (top-left) to the rectangle's own units, from its centre, y up.
    const float screenHeight = canvas->size.y * canvas->scaleFactor;
    // Undoes the input service's y flip, because the node's screen rectangle is measured from the
    // top; both flips must use the same screen height.
    const Vec2 topLeft{screenPosBottomLeft.x, screenHeight - screenPosBottomLeft.y};
    const Vec2 centre = screen.Center();
    const float localX = (topLeft.x - centre.x) * rect.w / screen.w;
    const float localY = (centre.y - topLeft.y) * rect.h / screen.h;

    const int maskW = _maskTex->Width(), maskH = _maskTex->Height();
    // Divided before multiplied, in floats, after truncating the offset and the half size.
    auto toTexel = [](float local, float size, int texels) {
        // On a rectangle 400 wide with 51 texels, local 50 is 250 from the edge and lands on texel
        // 31 (31.875 truncated).
        const int fromEdge = static_cast<int>(local) + static_cast<int>(size) / 2;
        return static_cast<int>(static_cast<float>(fromEdge) / size * static_cast<float>(texels));
    };
    const int centreX = toTexel(localX, rect.w, maskW);
    const int centreY = toTexel(localY, rect.h, maskH);

    auto& mask = _maskTex->Pixels();
    for (int i = 0; i < brush.width; ++i)
        for (int j = 0; j < brush.height; ++j) {
            const int x = centreX + i - brush.width / 2;
            const int y = centreY + j - brush.height / 2;
            // TexelIndex checks no bounds, so texels off the mask are skipped here; a stroke just
            // beside the picture still paints with the part of the brush that overlaps it.
            if (x < 0 || x >= maskW || y < 0 || y >= maskH) continue;
            const size_t index = TexelIndex(x, y);
            // Strokes add up at twice the brush's value: a corner of 0.3 adds 0.6, taking a
            // covered texel to 153 and, on the second stamp, to 255.
            const float red = std::min(static_cast<float>(mask[index]) / 255.0f + 2.0f * brush.At(i, j), 1.0f);
            mask[index] = static_cast<std::uint8_t>(std::lround(std::max(red, 0.0f) * 255.0f));
            WriteCover(index, mask[index]);
        }
    _maskTex->MarkDirty();
    _coverTex->MarkDirty();
}

void RawImageScratch::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    if (!_coverTex) return;
    // The cover belongs to the picture: hidden with it while the next picture loads.
    auto* image = GetNode().GetComponent<Image>();
    if (!image || !image->enabled || !image->sprite || _allRevealed) return;
    const Rect r = context.screenRect;
    const Color tint = Color::White().WithAlpha(context.alpha);
    Geometry quad;
    quad.texture = _coverTex;
    // v grows downwards like the texture's rows, so the flip in TexelIndex is the only one needed.
    quad.vertices = {{{r.x, r.y}, tint, {0, 0}},
                     {{r.x + r.w, r.y}, tint, {1, 0}},
                     {{r.x + r.w, r.y + r.h}, tint, {1, 1}},
                     {{r.x, r.y + r.h}, tint, {0, 1}}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    out.push_back(std::move(quad));
}

}  // namespace td
