#include "games/scratch/views/RectTransformResizer.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

void RectTransformResizer::Init(Node& parentRect) {
    TD_ASSERT(parentRect.GetComponent<RectTransform>() != nullptr,
              "the resizer's area must be a UI node with a RectTransform");
    _parentRect = &parentRect;
    _currentRectTransform = &GetNode().RequireComponent<RectTransform>();
    _aspectRatioFitter = &GetNode().RequireComponent<AspectRatioFitter>();
}

void RectTransformResizer::Resize(float forWidth, float forHeight) {
    TD_ASSERT(_parentRect, "call RectTransformResizer::Init before Resize");
    if (forWidth <= 0 || forHeight <= 0) {
        Log::Warning("Scratch: can't fit a picture of {} x {}; the rectangle keeps its size", forWidth, forHeight);
        return;
    }
    const float height = _parentRect->RequireComponent<RectTransform>().rect.h;
    if (height <= 0) Log::Warning("Scratch: the picture area has no height yet; lay the canvas out before Resize");
    const float ratio = forWidth / forHeight;
    _aspectRatioFitter->mode = AspectRatioFitter::Mode::HeightControlsWidth;
    _aspectRatioFitter->aspectRatio = ratio;

    // The layout parent may be a group inside the area; the anchors are kept against it.
    Rect parent = _parentRect->RequireComponent<RectTransform>().rect;
    if (Node* up = GetNode().Parent())
        if (auto* upRect = up->GetComponent<RectTransform>()) parent = upRect->rect;
    _currentRectTransform->SetSize({height * ratio, height}, {parent.w, parent.h});
    // Right away, so input in this frame maps onto the new rectangle before the next layout.
    _currentRectTransform->rect = _currentRectTransform->ComputeRect(parent);
}

}  // namespace td
