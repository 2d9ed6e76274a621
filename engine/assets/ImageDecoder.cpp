/*
 * Brings a picture from disk to tightly packed RGBA bytes in two independent steps: one reads a
 * whole file, the other has SDL_image decode bytes already in memory. The store uses the reading
 * step alone for pieces and data files. Both steps return false with a reason in `error`, and
 * leave `error` untouched on success.
 */
#include "engine/assets/ImageDecoder.h"

#include <cstring>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>

namespace td {

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    // Opened at the end, so tellg gives the size before seekg goes back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "the file can't be opened";
        return false;
    }
    auto size = in.tellg();
    if (size < 0) {
        error = "the file's size can't be read";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read and succeeds with no bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "the file can't be read to its end";
        return false;
    }
    return true;
}

bool DecodeImage(std::span<const std::uint8_t> bytes, ImageData& out, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // SDL reads straight from the caller's bytes without a copy, so they must stay in place until
    // the load below returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    // With freesrc set, `rw` is closed on failure too, so no path here closes it.
    SDL_Surface* loaded = IMG_Load_RW(rw, /*freesrc=*/1);
    if (!loaded) {
        error = IMG_GetError();
        if (error.empty()) error = "not a picture SDL_image reads";
        return false;
    }
    // RGBA32 is the byte order R,G,B,A whatever the machine's endianness (ABGR8888 on little-endian).
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    const int width = rgba->w, height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    out.width = width;
    out.height = height;
    out.rgba.resize(rowBytes * static_cast<size_t>(height));
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    // Copied row by row because a surface's rows may be padded: `pitch` can exceed width * 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.rgba.data() + rowBytes * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace td
