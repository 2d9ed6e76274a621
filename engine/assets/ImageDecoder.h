#pragma once
// Picture files to RGBA8 pixels, through SDL_image. Frame-thread code: no threads, no globals
// beyond SDL_image's own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Graphics.h"

namespace td {

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);

// Any format SDL_image reads (PNG for our pictures). False with error on a broken or unknown file.
bool DecodeImage(std::span<const std::uint8_t> bytes, ImageData& out, std::string& error);

}  // namespace td
