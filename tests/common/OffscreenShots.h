#pragma once
// Drawing scenes without a display: an SDL window on the dummy driver with the software renderer, and
// the folder, stand-in menu and failure count the screenshot programs share.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace td::testing {

// Owns the window and the renderer; the renderer goes first, it holds the SDL renderer's textures.
class OffscreenScreen {
public:
    explicit OffscreenScreen(Vec2 size, const char* title = "shots");
    ~OffscreenScreen();
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

    bool Ready() const { return _renderer != nullptr; }  // false (and logged) when SDL has no video
    Renderer& GetRenderer() const;
    SDL_Renderer* Sdl() const { return _sdl; }
    Vec2 Size() const { return _size; }

    void Draw(Node& root) { GetRenderer().Draw(root, _size); }
    // Saves what was drawn last as a PNG and logs its path; false when it could not be written.
    bool Save(const std::string& path);

private:
    Vec2 _size;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

// A screenshot program: PNGs go to argv[1], or to defaultFolder without one (created either way).
class OffscreenShots {
public:
    OffscreenShots(int argc, char** argv, const std::filesystem::path& defaultFolder, Vec2 size);

    bool Ready() const { return _screen.Ready(); }
    OffscreenScreen& Screen() { return _screen; }
    const std::filesystem::path& Folder() const { return _folder; }

    // Lays out root's canvases at the screen's size, draws it and saves Folder()/name.
    bool Shoot(Node& root, const std::string& name);
    // Saves what was drawn last as Folder()/name, for programs that lay out and draw themselves.
    bool Save(const std::string& name);
    int ExitCode() const { return _failures == 0 ? 0 : 1; }  // 1 when some picture was not saved

private:
    std::filesystem::path _folder;
    OffscreenScreen _screen;
    int _failures = 0;
};

// Where the stand-in menu's cards sit: the first row's anchor height, the step to the second, their size.
struct StandInMenuLayout {
    float firstRow = 0.36f;
    float rowStep = 0.38f;
    Vec2 cardSize{300, 250};
};

// The menu's colours and a grid of six cards, so a popup's dim layer has something to dim.
void BuildStandInMenu(Node& canvas, const StandInMenuLayout& layout = {});

}  // namespace td::testing
