#pragma once
// The offer's drawings, made in code: the sibling app's icon (a quill and a music note on a warm
// tile) and the download arrow; the popup's soft shapes are PopupArt's (engine/ui/PopupKit.h).
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td::QuillobardArt {

inline constexpr Color Well{0.99f, 0.92f, 0.86f, 1};
inline constexpr Color NameInk{0.72f, 0.3f, 0.52f, 1};
inline constexpr Color Download{0.3f, 0.74f, 0.42f, 1};

// The sibling app's icon, in its own colours: a rounded tile, opaque inside.
std::shared_ptr<Sprite> AppIcon();
// A thick arrow pointing down onto a tray.
std::shared_ptr<Sprite> DownloadArrow();

}  // namespace td::QuillobardArt
