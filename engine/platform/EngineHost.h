#pragma once
// The platform: window (or headless screen), frame loop, input events, pause notices, quit,
// timed script input, screenshots and the run report. The game sees only the scene root, the
// scheduler, the input router and the renderer.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Report.h"
#include "engine/platform/Script.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Input.h"

namespace td {

class EngineHost {
public:
    explicit EngineHost(AppOptions options);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // Opens the window (or the headless screen) and the renderer; false with a reason.
    bool Start(const std::string& fontFolder, std::string& error);

    const AppOptions& Options() const { return _options; }
    FrameScheduler& Scheduler() { return _scheduler; }
    Renderer& Render() { return *_renderer; }
    InputRouter& Input() { return _input; }
    Node& Root() { return _root; }
    RunReport& Report() { return _report; }
    Vec2 ScreenSize() const { return _screenSize; }
    bool IsDevelopmentBuild() const { return _options.dev; }

    // True while the app is in the background.
    ReadOnlyObservable<bool> Paused() const { return _paused; }
    // Called after the clock has advanced and before drawing, once per frame.
    void SetUpdate(std::function<void(double)> update) { _update = std::move(update); }
    // Called before a frame's touches, clicks and keys are delivered, so whatever they open exists.
    void SetBeforeInput(std::function<void()> action) { _beforeInput = std::move(action); }

    // A synthetic finger through the same event path as a real one (scripts and the autoplayer).
    // The autoplayer's finger is apart from the script's (0-31), so both can play at once.
    static constexpr int AutoplayFinger = 64;
    enum class TouchKind { Down, Move, Up };
    void InjectTouch(TouchKind kind, Vec2 screen, int finger = AutoplayFinger);
    void InjectBackKey();

    void Quit() { _quitting = true; }
    // A request to close from the player (the window's close button, Alt+F4, back at the top menu):
    // the close handler decides; without one the app quits. A termination signal always quits.
    void RequestClose();
    void SetCloseHandler(std::function<void()> handler) { _closeHandler = std::move(handler); }
    // Kiosk: full screen and the keyboard grabbed, so the system's shortcuts reach the game where
    // the system allows it; F11 no longer leaves full screen.
    void SetKiosk(bool on);
    // The browser left full screen under the kiosk; the handler decides whether to go back.
    void SetFullscreenLeftHandler(std::function<void()> handler) { _fullscreenLeft = std::move(handler); }
    void FullscreenLeft() {
        if (_kiosk && _fullscreenLeft) _fullscreenLeft();
    }
    bool Kiosk() const { return _kiosk; }
    bool IsQuitting() const { return _quitting; }
    // Only https addresses, handed to the system; never through a shell. Yields once whether the
    // page opened.
    Observable<bool> OpenUrl(const std::string& url);
    bool Screenshot(const std::string& path);
    void ToggleFullscreen();

    // Runs frames until quit: a loop natively, the browser's animation frames on the web.
    void Run();
    // One frame; false once the app is quitting.
    bool Frame();
    // How long the loop may sleep before the next frame: zero while the screen moves or work is
    // waiting, else until the next timer, script step or screenshot (at most a short cap, so work
    // that counts frames still sees time pass).
    double SecondsUntilNextFrame();
    // Writes the report (if asked for) and closes the window.
    void Finish();

private:
    void PollEvents();
    void PlayScript();
    void PushFinger(Uint32 type, Vec2 screen, int finger);
    void PlayFingerCommand(const ScriptCommand& command, double now);
    Vec2 ToScreen(float windowX, float windowY) const;
    // Natively: waits for an event or the next due work when still, else keeps to the display's rate.
    void WaitForNextFrame();
    void CountFrameEnd(bool drawn);

    AppOptions _options;
    FrameScheduler _scheduler;
    Node _root{"Scene"};
    InputRouter _input{_root};
    RunReport _report;
    ObservableValue<bool> _paused{false};
    std::function<void(double)> _update;
    std::function<void()> _beforeInput;
    std::function<void()> _closeHandler;
    std::function<void()> _fullscreenLeft;
    bool _kiosk = false;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Renderer> _renderer;
    Vec2 _screenSize;
    bool _quitting = false;
    bool _vsync = false;
    std::uint64_t _lastCounter = 0;
    std::uint64_t _frameStartCounter = 0;
    double _displayPeriod = 1.0 / 60;
    bool _lastDrawn = true;
    double _lastEndCpu = -1;  // process CPU time at the end of the last frame
    std::uint64_t _lastEndCounter = 0;

    std::vector<ScriptCommand> _script;
    size_t _nextCommand = 0;
    struct ActiveDrag {
        ScriptCommand command;
        double started;
    };
    std::vector<ActiveDrag> _drags;
    std::vector<std::pair<double, Vec2>> _pendingUps;
    struct ScriptFinger {
        int id;
        Vec2 at;
        std::optional<ActiveDrag> move;  // from the finger's place at the command's time
    };
    std::vector<ScriptFinger> _fingers;
    double _nextScreenshot = 0;
    int _screenshotCount = 0;
    std::shared_ptr<ILogSink> _fileLog;
};

}  // namespace td
