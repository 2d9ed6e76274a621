#pragma once
// The scratch view: a low-resolution reveal mask over the picture, a brush stamped into it
// wherever the finger moves, and a fill check on every lift of the finger.
//
// The mask (MaskTexture) is int(picture × 0.05) texels on each side (one texel per 20 × 20 picture
// pixels, at least one). Texel (0, 0) is the picture's bottom-left corner and rows grow upwards;
// in the PixelTexture's memory (rows from the top) texel (x, y) therefore sits in row h − 1 − y.
// Only red matters: 0 covered, 255 revealed; green and blue stay 0, alpha 255.
//
// Drawing: the node's Image draws the picture; this component draws a cover over it, one quad of
// a display texture of the mask's size (cover colours, alpha = 255 − red) stretched over the
// picture's rectangle with the renderer's linear filtering. Only the mask and its display copy
// are ever re-uploaded, never the picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Observable.h"
#include "engine/core/SignalBus.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Graphics.h"
#include "games/scratch/views/ScratchInputService.h"

namespace td {

class RawImageScratch final : public CustomDrawable {
public:
    static constexpr float MaskScale = 0.05f;
    static constexpr const char* InterruptedMessage = "back button pressed";

    // Red values 0..1, column i from the left, row j from the bottom.
    struct Brush {
        int width = 1, height = 1;
        std::vector<float> red{1.0f};
        float At(int i, int j) const { return red[static_cast<size_t>(j * width + i)]; }
        // size × size, 1 at the centre falling off linearly with the distance to 0.3 at the
        // corners (≈ 0.5 at the middle of each edge): the centre 3 × 3 reveals in one pass, the
        // rim softens the stroke's edge over a few passes.
        static Brush SoftRound(int size = 5);
        static Brush Uniform(int width, int height, float red);
    };

    ~RawImageScratch() override;

    float FillPercentToWin = 0.9f;  // a fraction 0..1 of fully revealed texels
    Brush brush = Brush::SoftRound();
    // A soft grey-blue with lighter polka dots, so the cover looks like wrapping paper.
    Color coverColor{0.62f, 0.72f, 0.86f, 1};
    Color dotColor{0.86f, 0.91f, 0.98f, 1};

    void Init(SignalBus& signalBus, IScratchInputService& inputService);

    // Cold: each subscription makes a fresh, fully covered mask for the picture and scratches it:
    // false on each lift with too little revealed, true then completion once enough is, an error
    // "back button pressed" at the first GameInterruptedSignal. Unsubscribing ends the scratch;
    // the mask keeps its state.
    Observable<bool> CreateScratchCompletedEventObservable(std::shared_ptr<Sprite> picture);

    // Every texel revealed, uploaded; nothing without a mask.
    void OpenAllImage();
    // Whether at least the fraction p of the texels is fully revealed; logs the fraction if not.
    bool CheckMaskForFillOfPercent(float p) const;
    // One brush stamp at a screen position (pixels, bottom-left origin), uploaded once.
    void ApplyBrushToMask(Vec2 screenPosBottomLeft);

    // Null until the first scratch run.
    const std::shared_ptr<PixelTexture>& MaskTexture() const { return _maskTex; }
    const std::shared_ptr<PixelTexture>& CoverTexture() const { return _coverTex; }
    std::uint8_t MaskRed(int x, int y) const { return _maskTex->Pixels()[TexelIndex(x, y)]; }

    void Collect(std::vector<Geometry>& out, const DrawContext& context) override;

private:
    void LoadTextureForScratch(const Sprite& picture);
    size_t TexelIndex(int x, int y) const {
        return (static_cast<size_t>(_maskTex->Height() - 1 - y) * static_cast<size_t>(_maskTex->Width()) +
                static_cast<size_t>(x)) * 4;
    }
    void WriteCover(size_t index, std::uint8_t red);

    SignalBus* _signalBus = nullptr;
    IScratchInputService* _inputService = nullptr;
    std::shared_ptr<PixelTexture> _maskTex;
    std::shared_ptr<PixelTexture> _coverTex;
    bool _allRevealed = false;  // by OpenAllImage: the cover is see-through, and not drawn
    // Live runs, ended when the view goes so no poll calls into a dead component.
    std::vector<std::weak_ptr<Subscriptions>> _runs;
};

}  // namespace td
