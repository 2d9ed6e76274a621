#pragma once
// One run of the whole game on a data directory of its own, headless at 960x600, touched and keyed
// through the platform's own event queue; destroying it is the app's teardown.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/scene/DrawList.h"

namespace td {

// Headless at 960x600, keeping what it writes in dataDir.
inline AppOptions HeadlessTestOptions(const std::filesystem::path& dataDir) {
    AppOptions o;
    o.headless = true;
    o.width = 960;
    o.height = 600;
    o.dataDir = dataDir.string();
    return o;
}

class RunningGame {
public:
    static constexpr double Frame = 1.0 / 60;

    explicit RunningGame(const std::filesystem::path& dataDir) : _host(HeadlessTestOptions(dataDir)) {
        std::string error;
        if (!_host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error)) throw std::runtime_error(error);
        app = std::make_unique<GameApp>(_host, TD_ASSETS_DIR);
        app->BuildScene();
        app->OnScreenSize(_host.ScreenSize());
        Run(1.0);
    }

    EngineHost& Host() { return _host; }
    void Run(double seconds) {
        for (double t = 0; t < seconds && _host.Frame(); t += Frame) {
        }
    }
    // Down, a few frames, up: a child's tap on the node's middle.
    void Tap(Node* node) {
        ASSERT_NE(node, nullptr);
        TapAt(ScreenRectOf(node->RequireComponent<RectTransform>(), *CanvasOf(*node)).Center());
    }
    void TapAt(Vec2 at) {
        _host.InjectTouch(EngineHost::TouchKind::Down, at, 0);
        Run(0.1);
        _host.InjectTouch(EngineHost::TouchKind::Up, at, 0);
        Run(0.5);
    }
    void Back() {
        _host.InjectBackKey();
        Run(0.5);
    }
    // What the screen shows now, through a screenshot file as a parent's check would see it.
    ImageData Shot(const std::filesystem::path& file) {
        ImageData image;
        if (!_host.Screenshot(file.string())) return image;
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        if (!DecodeImage(bytes, image, error)) ADD_FAILURE() << error;
        return image;
    }

    std::unique_ptr<GameApp> app;

private:
    EngineHost _host;
};

}  // namespace td
