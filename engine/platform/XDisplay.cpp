/*
 * Asks the X server behind an SDL window for its extension names and copies them into strings the
 * caller owns.
 */
#include "engine/platform/XDisplay.h"

#include <SDL_syswm.h>

namespace td {

std::vector<std::string> XExtensionsOf(SDL_Window* window) {
    std::vector<std::string> names;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it is set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return names;
    int count = 0;
    char** list = XListExtensions(info.info.x11.display, &count);
    if (!list) return names;
    for (int i = 0; i < count; ++i) names.emplace_back(list[i]);
    XFreeExtensionList(list);
#else
    (void)window;
#endif
    return names;
}

}  // namespace td
