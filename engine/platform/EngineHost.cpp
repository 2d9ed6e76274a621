#include "engine/platform/EngineHost.h"

#include "engine/scene/DrawList.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"
#include "engine/platform/RendererChoice.h"
#include "engine/platform/XDisplay.h"
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include "engine/platform/UrlOpener.h"
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/WebPlatform.h"
#endif

namespace td {

namespace {
// SDL turns SIGINT and SIGTERM into a quit; a hang-up (the terminal closed, a session ended) must
// save the same way instead of ending the process on the spot.
volatile std::sig_atomic_t gHangUp = 0;
extern "C" void OnHangUp(int) { gHangUp = 1; }

constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr SDL_TouchID kScriptTouch = 4242;  // synthetic touches of the script and the autoplayer
constexpr double kTapSeconds = 0.05;
// A still screen wakes at least this often (timers wake it on time), so work that counts frames
// still sees time pass; the step after a wait may be that long, a step while moving only 0.1 s.
// A page's wake is a whole frame of the script engine, not a cheap event wait: it wakes less.
#ifdef __EMSCRIPTEN__
constexpr double kIdleWakeSeconds = 1.0;
#else
constexpr double kIdleWakeSeconds = 0.25;
#endif
constexpr double kMovingStepLimit = 0.1;
constexpr std::uint64_t kAlwaysDrawnFrames = 30;

// SIGTERM and SIGINT end the app whatever the close handler says; SDL would turn them into a
// close request otherwise.
volatile std::sig_atomic_t gTerminate = 0;
extern "C" void OnTerminateSignal(int) { gTerminate = 1; }

double MicrosSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

EngineHost::EngineHost(AppOptions options) : _options(std::move(options)) {
    if (!_options.logFile.empty()) {
        auto sink = std::make_shared<FileSink>(_options.logFile);
        if (sink->IsOpen()) {
            _fileLog = sink;
            Log::AddSink(_fileLog);
        } else {
            Log::Warning("Engine: can't write the log file '{}'", _options.logFile);
        }
    }
    if (!_options.script.empty()) {
        auto text = ReadWholeFile(_options.script);
        if (!text) {
            Log::Error("Engine: can't read the script '{}'", _options.script);
        } else {
            std::vector<std::string> problems;
            _script = ParseScript(*text, problems);
            for (auto& p : problems) Log::Warning("Engine: script '{}' {}", _options.script, p);
        }
    }
    if (!_options.frameTimes.empty()) _report.StreamFrameTimes(_options.frameTimes);
    if (_options.screenshotEvery) {
        std::error_code ec;
        std::filesystem::create_directories(_options.screenshotDir, ec);
        _nextScreenshot = *_options.screenshotEvery;
    }
}

EngineHost::~EngineHost() {
#ifdef __EMSCRIPTEN__
    AttachWebHost(nullptr);
#endif
    // The scene goes before the renderer and window it draws with.
    while (_root.ChildCount() > 0) _root.Child(0).DetachFromParent();
    _renderer.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_window) SDL_DestroyWindow(_window);
    IMG_Quit();
    SDL_Quit();
    if (_fileLog) Log::RemoveSink(_fileLog);
}

bool EngineHost::Start(const std::string& fontFolder, std::string& error) {
    if (_options.headless) {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Touches and the mouse are told apart by us; SDL must not translate one into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
#ifndef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGTERM, OnTerminateSignal);
    std::signal(SIGINT, OnTerminateSignal);
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Nothing here takes typed text, yet opening X's input method parses the locale's whole compose
    // table (thousands of lines, about 15 ms). Only this process skips it; what it starts does not.
    const bool skipCompose = !_options.headless && !std::getenv("XCOMPOSEFILE");
    if (skipCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
#endif
    const bool sdlStarted = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (skipCompose) unsetenv("XCOMPOSEFILE");
#endif
    if (!sdlStarted) {
        error = fmt::format("SDL can't start: {}", SDL_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
#ifndef __EMSCRIPTEN__
    std::signal(SIGHUP, OnHangUp);
#endif
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (_options.fullscreen && !_options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow("Tumbledew", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                               _options.height, flags);
    if (!_window) {
        error = fmt::format("no window: {}", SDL_GetError());
        return false;
    }
    if (!_options.headless) {
        const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        if (ChooseRenderer(XExtensionsOf(_window), named) == RendererChoice::Software) {
            // Else SDL would keep the software renderer's pixels in an OpenGL texture, context and all.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            Log::Info("Engine: no GPU behind this X display; drawing with the software renderer");
        } else {
            _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            _vsync = _sdlRenderer != nullptr;
        }
    }
    if (!_sdlRenderer) _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_sdlRenderer) {
        error = fmt::format("no renderer: {}", SDL_GetError());
        return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
    _screenSize = {static_cast<float>(w), static_cast<float>(h)};
    _input.SetScreenSize(_screenSize);
    _renderer = std::make_unique<Renderer>(_sdlRenderer, fontFolder);
    _lastCounter = SDL_GetPerformanceCounter();
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(_window)), &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 240)
        _displayPeriod = 1.0 / mode.refresh_rate;
#ifdef __EMSCRIPTEN__
    AttachWebHost(this);
#endif
    return true;
}

Vec2 EngineHost::ToScreen(float windowX, float windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    return {windowX * _screenSize.x / static_cast<float>(ww), windowY * _screenSize.y / static_cast<float>(wh)};
}

void EngineHost::InjectTouch(TouchKind kind, Vec2 screen, int finger) {
    PushFinger(kind == TouchKind::Down ? SDL_FINGERDOWN : kind == TouchKind::Move ? SDL_FINGERMOTION : SDL_FINGERUP, screen,
               finger);
}

void EngineHost::InjectBackKey() {
    SDL_Event down{}, up{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_ESCAPE;
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
}

void EngineHost::PushFinger(Uint32 type, Vec2 screen, int finger) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.touchId = kScriptTouch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = screen.x / _screenSize.x;
    e.tfinger.y = screen.y / _screenSize.y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

void EngineHost::PlayScript() {
    double now = _scheduler.Now();
    for (auto it = _pendingUps.begin(); it != _pendingUps.end();) {
        if (it->first <= now) {
            PushFinger(SDL_FINGERUP, it->second, 0);
            it = _pendingUps.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _drags.begin(); it != _drags.end();) {
        double t = it->command.duration > 0 ? (now - it->started) / it->command.duration : 1;
        Vec2 at = Lerp(it->command.from, it->command.to, static_cast<float>(std::min(1.0, t)));
        PushFinger(SDL_FINGERMOTION, at, 0);
        if (t >= 1) {
            PushFinger(SDL_FINGERUP, it->command.to, 0);
            it = _drags.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& f : _fingers) {
        if (!f.move) continue;
        double t = f.move->command.duration > 0 ? (now - f.move->started) / f.move->command.duration : 1;
        f.at = Lerp(f.move->command.from, f.move->command.to, static_cast<float>(std::min(1.0, t)));
        PushFinger(SDL_FINGERMOTION, f.at, f.id);
        if (t >= 1) f.move.reset();
    }
    while (_nextCommand < _script.size() && _script[_nextCommand].at <= now + 1e-9) {
        const auto& c = _script[_nextCommand++];
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                PushFinger(SDL_FINGERDOWN, c.from, 0);
                _pendingUps.emplace_back(now + kTapSeconds, c.from);
                break;
            case ScriptCommand::Kind::Drag:
                PushFinger(SDL_FINGERDOWN, c.from, 0);
                _drags.push_back({c, now});
                break;
            case ScriptCommand::Kind::KeyBack: InjectBackKey(); break;
            case ScriptCommand::Kind::Screenshot: _scheduler.Post([this, f = c.file] { Screenshot(f); }).Detach(); break;
            case ScriptCommand::Kind::Quit: Quit(); break;
            case ScriptCommand::Kind::Close: {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                break;
            }
            case ScriptCommand::Kind::FingerDown:
            case ScriptCommand::Kind::FingerMove:
            case ScriptCommand::Kind::FingerUp: PlayFingerCommand(c, now); break;
        }
    }
}

void EngineHost::PlayFingerCommand(const ScriptCommand& c, double now) {
    auto f = std::find_if(_fingers.begin(), _fingers.end(), [&c](const ScriptFinger& s) { return s.id == c.finger; });
    if (c.kind == ScriptCommand::Kind::FingerDown) {
        if (f != _fingers.end()) {
            Log::Warning("Engine: script line {}: finger {} is already down", c.line, c.finger);
            return;
        }
        _fingers.push_back({c.finger, c.from, std::nullopt});
        PushFinger(SDL_FINGERDOWN, c.from, c.finger);
        return;
    }
    if (f == _fingers.end()) {
        Log::Warning("Engine: script line {}: finger {} is not down", c.line, c.finger);
        return;
    }
    if (c.kind == ScriptCommand::Kind::FingerMove) {
        ScriptCommand move = c;
        move.from = f->at;
        f->move = ActiveDrag{move, now};
        return;
    }
    PushFinger(SDL_FINGERUP, f->at, f->id);
    _fingers.erase(f);
}

void EngineHost::PollEvents() {
    if (gHangUp) {
        gHangUp = 0;
        Log::Info("Engine: hang-up received; quitting as on a close");
        Quit();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool input = e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN ||
                           e.type == SDL_KEYUP;
        if (input && _beforeInput) _beforeInput();
        switch (e.type) {
            case SDL_QUIT: RequestClose(); break;
            case SDL_APP_WILLENTERBACKGROUND: _paused.Set(true); break;
            case SDL_APP_DIDENTERFOREGROUND: _paused.Set(false); break;
            case SDL_WINDOWEVENT:
                // Shown, exposed, moved or resized: what was presented may be gone; draw it again.
                _renderer->Invalidate();
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) _paused.Set(true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) _paused.Set(false);
#ifdef __EMSCRIPTEN__
                // A browser tab in the background is the app in the background.
                else if (e.window.event == SDL_WINDOWEVENT_HIDDEN) _paused.Set(true);
                else if (e.window.event == SDL_WINDOWEVENT_SHOWN) _paused.Set(false);
#endif
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
                    _screenSize = {static_cast<float>(w), static_cast<float>(h)};
                    _input.SetScreenSize(_screenSize);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vec2 p{e.tfinger.x * _screenSize.x, e.tfinger.y * _screenSize.y};
                int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
                if (e.type == SDL_FINGERDOWN) _input.PointerDown(id, p);
                else if (e.type == SDL_FINGERMOTION) _input.PointerMove(id, p);
                else _input.PointerUp(id, p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) _input.PointerDown(-1, ToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION: _input.PointerMove(-1, ToScreen(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) _input.PointerUp(-1, ToScreen(e.button.x, e.button.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key = e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ? Key::Back
                          : e.key.keysym.sym == SDLK_l                                        ? Key::L
                          : e.key.keysym.sym == SDLK_t                                        ? Key::T
                          : e.key.keysym.sym == SDLK_F11                                      ? Key::F11
                                                                                              : Key::Other;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT)) {
                    // With the keyboard grabbed the window manager never sees Alt+F4: close as it would.
                    if (!e.key.repeat) RequestClose();
                } else if (e.type == SDL_KEYDOWN) {
                    if (!e.key.repeat) _input.KeyDown(key);
                } else {
                    _input.KeyUp(key);
                    if (key == Key::F11) ToggleFullscreen();
                }
                break;
            }
            default: break;
        }
    }
}

bool EngineHost::Frame() {
#ifdef __EMSCRIPTEN__
    // A page is left, never ended: the browser goes back if it can, else the game plays on.
    if (std::exchange(_quitting, false)) LeaveWebPage();
#endif
    if (gTerminate) Quit();
    if (_quitting) return false;
    auto start = std::chrono::steady_clock::now();
    double threadStart = RunReport::ThreadCpuMicros();
    double dt = kHeadlessStep;
    _frameStartCounter = SDL_GetPerformanceCounter();
    if (!_options.headless) {
        auto now = _frameStartCounter;
        dt = std::clamp(static_cast<double>(now - _lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency()),
                        0.0, _lastDrawn ? kMovingStepLimit : kIdleWakeSeconds + kMovingStepLimit);
        _lastCounter = now;
    }
    PlayScript();
    try {
        _scheduler.Tick(dt);
        if (_update) _update(dt);
    } catch (const std::exception& e) {
        // Never end the child's session over one bad frame.
        Log::Error("Engine: a frame failed: {}", e.what());
    }
    // Input is read after the update, so work it starts (a load, a post) lands in a later frame,
    // and the next update polls the touches as they are now.
    _input.EndFrame();
    PollEvents();
    double updateMicros = MicrosSince(start);
    bool shotDue = _options.screenshotEvery && _scheduler.Now() + 1e-9 >= _nextScreenshot;
    // A soak only steps the game and lays out the screen (taps are aimed by it); it draws when a
    // screenshot asks for it. A frame identical to the one on screen is neither drawn nor presented.
    bool drawn = true;
    // The first frames are always drawn: one presented before the window was mapped is lost.
    if (shotDue || (!_options.noRender && _report.Frames() < kAlwaysDrawnFrames)) _renderer->Draw(_root, _screenSize);
    else if (!_options.noRender) drawn = _renderer->DrawIfChanged(_root, _screenSize);
    else BuildDrawList(_root, _screenSize);
    if (shotDue) {
        Screenshot(fmt::format("{}/shot_{:04d}.png", _options.screenshotDir, ++_screenshotCount));
        _nextScreenshot += *_options.screenshotEvery;
    }
    if (!_options.noRender && drawn) {
        SDL_RenderPresent(_sdlRenderer);
#ifdef __EMSCRIPTEN__
        if (_report.Frames() == 0) TellPageFirstFrame();
#endif
    }
    double threadMicros = threadStart < 0 ? -1 : RunReport::ThreadCpuMicros() - threadStart;
    _report.AddFrame(updateMicros, MicrosSince(start), _scheduler.Now(), threadMicros);
    CountFrameEnd(drawn && !_options.noRender);
    _report.MarkInteractive();
    if (_options.seconds && _scheduler.Now() + 1e-9 >= *_options.seconds) Quit();
    return !_quitting;
}

void EngineHost::CountFrameEnd(bool drawn) {
    if (drawn) _report.CountDrawn();
    double cpu = RunReport::ProcessCpuMicros();
    auto now = SDL_GetPerformanceCounter();
    // A span from a still frame to another still one is time the screen sat idle. A headless run
    // never waits, so its spans say nothing about idling.
    if (!_options.headless && !drawn && !_lastDrawn && _lastEndCpu >= 0 && cpu >= 0)
        _report.AddIdleSpan(cpu - _lastEndCpu, static_cast<double>(now - _lastEndCounter) * 1e6 /
                                                   static_cast<double>(SDL_GetPerformanceFrequency()));
    _lastEndCpu = cpu;
    _lastEndCounter = now;
    _lastDrawn = drawn;
}

double EngineHost::SecondsUntilNextFrame() {
    if (_lastDrawn || _quitting || !_drags.empty() || _scheduler.HasPostedWork()) return 0;
    if (std::any_of(_fingers.begin(), _fingers.end(), [](const ScriptFinger& f) { return static_cast<bool>(f.move); }))
        return 0;  // a script's finger sliding on the glass
    double now = _scheduler.Now();
    double wait = kIdleWakeSeconds;
    if (auto timer = _scheduler.NextTimerIn()) wait = std::min(wait, *timer);
    if (!_pendingUps.empty()) wait = std::min(wait, _pendingUps.front().first - now);
    if (_nextCommand < _script.size()) wait = std::min(wait, _script[_nextCommand].at - now);
    if (_options.screenshotEvery) wait = std::min(wait, _nextScreenshot - now);
    if (_options.seconds) wait = std::min(wait, *_options.seconds - now);
    return std::max(0.0, wait);
}

void EngineHost::WaitForNextFrame() {
    double wait = SecondsUntilNextFrame();
    if (wait > 0) {
        // Any event (a touch, a key, a window change) ends the wait early.
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait * 1000)));
        return;
    }
    // Never faster than the display, drawn or not: vsync that doesn't block (a virtual display, or
    // nothing presented) falls back to a timer.
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - _frameStartCounter) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent + 0.001 < _displayPeriod) SDL_Delay(static_cast<Uint32>((_displayPeriod - spent) * 1000));
}

void EngineHost::Run() {
#ifdef __EMSCRIPTEN__
    // Animation frames while something moves; on a still screen the page waits for an event or due work.
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* host = static_cast<EngineHost*>(self);
            host->Frame();
            SetWebIdleWait(host->SecondsUntilNextFrame());
        },
        this, 0, 1);
#else
    while (Frame()) {
        if (!_options.headless) WaitForNextFrame();
    }
#endif
}

void EngineHost::Finish() {
    if (!_options.report.empty() && !_report.Write(_options.report))
        Log::Error("Engine: can't write the report '{}'", _options.report);
    if (!_options.frameTimes.empty() && !_report.FinishFrameTimes())
        Log::Error("Engine: can't write the frame times '{}'", _options.frameTimes);
}

bool EngineHost::Screenshot(const std::string& path) { return _renderer->SaveScreenshot(path, _screenSize); }

Observable<bool> EngineHost::OpenUrl(const std::string& url) {
    if (!IsSafeHttpsUrl(url)) {
        Log::Warning("Engine: refused to open '{}': only plain https addresses are opened", url);
        return Observable<bool>::Return(false);
    }
    // A check run must never start a browser on the machine it runs on.
    if (_options.headless) {
        Log::Info("Engine: headless, so '{}' is not opened", url);
        return Observable<bool>::Return(true);
    }
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    return OpenUrlWithDesktop(url, _scheduler);
#else
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Engine: can't open '{}': {}", url, SDL_GetError());
        return Observable<bool>::Return(false);
    }
    return Observable<bool>::Return(true);
#endif
}

void EngineHost::RequestClose() {
    if (_closeHandler) _closeHandler();
    else Quit();
}

void EngineHost::SetKiosk(bool on) {
    _kiosk = on;
    Log::Info("Engine: kiosk {}", on ? "on" : "off");
    if (_options.headless || !_window) return;
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, on ? "1" : "0");
    // Unlocked, the window goes back to what --fullscreen asked for.
    SDL_SetWindowFullscreen(_window, on || _options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowKeyboardGrab(_window, on ? SDL_TRUE : SDL_FALSE);
#ifdef __EMSCRIPTEN__
    SetWebKiosk(on);
#endif
}

void EngineHost::ToggleFullscreen() {
    if (_options.headless || !_window || _kiosk) return;
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace td
