#include "engine/platform/RendererChoice.h"

#include <algorithm>

namespace td {

RendererChoice ChooseRenderer(const std::vector<std::string>& xExtensions, bool driverNamed) {
    if (driverNamed || xExtensions.empty()) return RendererChoice::Accelerated;
    // Mesa's GPU drivers reach the server through DRI2 or DRI3; NVIDIA's through its own extension.
    for (const char* gpu : {"DRI3", "DRI2", "NV-GLX"})
        if (std::find(xExtensions.begin(), xExtensions.end(), gpu) != xExtensions.end()) return RendererChoice::Accelerated;
    return RendererChoice::Software;
}

}  // namespace td
