#pragma once
// A contact sheet of every catalog element with the pictures derived from it (silhouette, halves,
// food, house) and the character bundles, each tile labelled with its key.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Graphics.h"

namespace td {

class EngineHost;

struct GalleryContent {
    std::function<std::shared_ptr<Sprite>(const std::string&)> spriteByKey;
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles;  // label → keys
};

// The screen size the sheet needs.
Vec2 GallerySize(const GalleryContent& content);
// Builds the sheet into the host's scene, draws it once and saves it. False when a picture is
// missing or the file can't be written.
bool RenderGallery(EngineHost& host, const GalleryContent& content, const std::string& path);

}  // namespace td
