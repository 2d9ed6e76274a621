/*
 * Checks ChooseRenderer against a table of X extension lists, each paired with whether the user
 * named a driver, and compares the answer with the expected RendererChoice. One combination alone
 * is expected to give Software.
 */
#include <gtest/gtest.h>

#include "engine/platform/RendererChoice.h"

namespace td {
namespace {

TEST(RendererChoiceTest, SoftwareOnlyWhereNoGpuReachesTheXServer) {
    const std::vector<std::string> virtualDisplay{"BIG-REQUESTS", "Composite", "GLX", "MIT-SHM", "Present", "RANDR",
                                                  "RENDER", "XInputExtension", "XKEYBOARD"};
    // Copies the base list and adds one name, so a case differs from the software one by that
    // extension alone: with("DRI3") must turn Software into Accelerated.
    auto with = [&virtualDisplay](const char* extra) {
        auto names = virtualDisplay;
        names.emplace_back(extra);
        return names;
    };
    struct Case {
        const char* display;
        // Empty means there is no X server to ask, which must not be taken for a server without a
        // GPU.
        std::vector<std::string> extensions;
        bool driverNamed;
        RendererChoice expected;
    };
    const Case cases[] = {
        {"virtual X display, GL only through Mesa's software", virtualDisplay, false, RendererChoice::Software},
        {"a driver named by the user is SDL's to pick", virtualDisplay, true, RendererChoice::Accelerated},
        {"Mesa GPU driver", with("DRI3"), false, RendererChoice::Accelerated},
        {"older Mesa GPU driver", with("DRI2"), false, RendererChoice::Accelerated},
        {"NVIDIA's driver", with("NV-GLX"), false, RendererChoice::Accelerated},
        {"not on X (Wayland, a browser)", {}, false, RendererChoice::Accelerated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(ChooseRenderer(c.extensions, c.driverNamed), c.expected);
    }
}

}  // namespace
}  // namespace td
