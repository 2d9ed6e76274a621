#pragma once
// Gives the picture's rectangle the picture's proportions: the full height of its area, and the
// width that height × the picture's aspect ratio gives (through the node's AspectRatioFitter).
#include "engine/scene/Node.h"
#include "engine/scene/Ui.h"

namespace td {

class RectTransformResizer final : public Component {
public:
    // parentRect: the area whose height the picture takes. The own node needs a RectTransform and
    // an AspectRatioFitter.
    void Init(Node& parentRect);
    void Resize(float forWidth, float forHeight);

private:
    Node* _parentRect = nullptr;
    RectTransform* _currentRectTransform = nullptr;
    AspectRatioFitter* _aspectRatioFitter = nullptr;
};

}  // namespace td
