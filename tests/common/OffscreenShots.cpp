/*
 * Opens an SDL window on the dummy driver, draws scenes into it in software and writes them out as
 * pictures. A failed start leaves the renderer empty, so callers check Ready before drawing. Shoot
 * lays out, draws and then saves, and each failed save is counted towards the program's exit code.
 */
#include "tests/common/OffscreenShots.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/ProceduralArt.h"
#include "engine/scene/Ui.h"

namespace td::testing {

OffscreenScreen::OffscreenScreen(Vec2 size, const char* title) : _size(size) {
    // SDL reads this variable when video starts, so it must be set before SDL_Init; the 1 replaces
    // a value already in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Log::Error("Offscreen: no video: {}", SDL_GetError());
        return;
    }
    _window = SDL_CreateWindow(title, 0, 0, static_cast<int>(size.x), static_cast<int>(size.y), 0);
    _sdl = _window ? SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!_sdl) {
        Log::Error("Offscreen: no software renderer: {}", SDL_GetError());
        return;
    }
    _renderer = std::make_unique<Renderer>(_sdl, TD_FONTS_DIR);
}

OffscreenScreen::~OffscreenScreen() {
    _renderer.reset();
    // Either pointer may be null here when the constructor returned early.
    if (_sdl) SDL_DestroyRenderer(_sdl);
    if (_window) SDL_DestroyWindow(_window);
    SDL_Quit();
}

Renderer& OffscreenScreen::GetRenderer() const {
    TD_ASSERT(_renderer != nullptr, "check Ready() before drawing: SDL could not open the dummy video driver");
    return *_renderer;
}

bool OffscreenScreen::Save(const std::string& path) {
    if (!GetRenderer().SaveScreenshot(path, _size)) return false;
    Log::Info("Shots: {}", path);
    return true;
}

OffscreenShots::OffscreenShots(int argc, char** argv, const std::filesystem::path& defaultFolder, Vec2 size)
    : _folder(argc > 1 ? std::filesystem::path(argv[1]) : defaultFolder), _screen(size) {
    std::filesystem::create_directories(_folder);
}

bool OffscreenShots::Shoot(Node& root, const std::string& name) {
    // Layout comes before drawing, since the nodes' places depend on the screen size.
    LayoutCanvases(root, _screen.Size());
    _screen.Draw(root);
    return Save(name);
}

bool OffscreenShots::Save(const std::string& name) {
    const bool saved = _screen.Save((_folder / name).string());
    if (!saved) ++_failures;
    return saved;
}

void BuildStandInMenu(Node& canvas, const StandInMenuLayout& layout) {
    AddImage(CreateStretchedChild(canvas, "Background"),
             VerticalGradientSprite({0.7f, 0.87f, 1.0f, 1}, {1.0f, 0.91f, 0.8f, 1}, "shots_gradient"), Color::White(),
             false);
    const Color colors[] = {{0.89f, 0.86f, 1.0f, 1}, {0.84f, 0.96f, 0.88f, 1}, {1.0f, 0.9f, 0.8f, 1},
                            {0.84f, 0.93f, 1.0f, 1}, {1.0f, 0.96f, 0.8f, 1}, {0.78f, 0.92f, 0.98f, 1}};
    for (int i = 0; i < 6; ++i) {
        Node& card = canvas.CreateChild("Card");
        auto& rt = UiRect(card);
        // Integer division gives two rows of three. Card 4 is column 1, row 1, so with the default
        // layout its anchor is 0.22 + 0.28 = 0.5 across and 0.36 + 0.38 = 0.74 in height.
        const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        rt.anchorMin = rt.anchorMax = {0.22f + 0.28f * column, layout.firstRow + layout.rowStep * row};
        rt.sizeDelta = layout.cardSize;
        AddImage(card, RoundedCardSprite(), colors[i], false);
    }
}

}  // namespace td::testing
