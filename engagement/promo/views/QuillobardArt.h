#pragma once
// The offer's drawings, made in code: the sibling app's icon (a quill and a music note on a warm
// tile), the download arrow, and the soft shapes of the popup. All white shapes are for tinting.
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td::QuillobardArt {

inline constexpr Color Dim{0.16f, 0.12f, 0.32f, 0.45f};
inline constexpr Color Paper{1.0f, 0.98f, 0.94f, 1};
inline constexpr Color Shade{0.16f, 0.1f, 0.3f, 0.28f};
inline constexpr Color Ink{0.3f, 0.24f, 0.46f, 1};
inline constexpr Color Well{0.99f, 0.92f, 0.86f, 1};
inline constexpr Color NameInk{0.72f, 0.3f, 0.52f, 1};
inline constexpr Color Download{0.3f, 0.74f, 0.42f, 1};
inline constexpr Color CloseFace{0.95f, 0.45f, 0.45f, 1};

// The sibling app's icon, in its own colours: a rounded tile, opaque inside.
std::shared_ptr<Sprite> AppIcon();
// A thick arrow pointing down onto a tray.
std::shared_ptr<Sprite> DownloadArrow();
// Cached by size and drawn at the size shown, so corners stay round.
std::shared_ptr<Sprite> RoundedRect(int width, int height, float radius);
std::shared_ptr<Sprite> Disc(int diameter);
std::shared_ptr<Sprite> Cross();

}  // namespace td::QuillobardArt
