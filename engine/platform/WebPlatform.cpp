#include "engine/platform/WebPlatform.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/EngineHost.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Ui.h"

namespace td {

namespace {

EngineHost* gHost = nullptr;

// The page decides how to leave (web/index.html); a bare page just goes back.
EM_JS(void, td_js_leave_page, (), {
    if (Module["tdLeavePage"]) Module["tdLeavePage"]();
    else history.back();
});

// Every call may be refused (no gesture, no support): each is tried on its own and failures are quiet.
EM_JS(void, td_js_kiosk, (int on), {
    Module["tdKiosk"] = !!on;
    function enter() {
        var target = Module["canvas"] || document.documentElement;
        if (document.fullscreenElement || !target.requestFullscreen) return;
        target.requestFullscreen().then(function() {
            Module["tdKioskEntered"] = true;
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function() {});
        }).catch(function() {});
    }
    if (!Module["tdKioskWatch"]) {
        Module["tdKioskWatch"] = true;
        // Leaving full screen on purpose (Escape held, the browser's own control) asks the game first.
        document.addEventListener("fullscreenchange", function() {
            if (Module["tdKiosk"] && !document.fullscreenElement && Module["_td_web_left_fullscreen"])
                Module["_td_web_left_fullscreen"]();
        });
        // Full screen needs a touch: until it has been entered once, every touch tries again.
        document.addEventListener("pointerdown", function() {
            if (Module["tdKiosk"] && !Module["tdKioskEntered"]) enter();
        }, { capture: true, passive: true });
    }
    try {
        if (on) {
            enter();
            if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(function() {});
        } else {
            if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
            if (screen.orientation && screen.orientation.unlock) screen.orientation.unlock();
            if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
        }
    } catch (e) {}
});

EM_JS(void, td_js_fetch_speech, (const char* language), {
    if (Module["tdFetchSpeech"]) Module["tdFetchSpeech"](UTF8ToString(language));
});

EM_JS(void, td_js_waiting, (int on), {
    if (Module["tdWaiting"]) Module["tdWaiting"](!!on);
});

EM_JS(void, td_js_first_frame, (), {
    if (Module["tdFirstFrame"]) Module["tdFirstFrame"]();
});

// While the screen is still the page stops asking for animation frames: the next frame comes from
// a timer, or at once from any input or page event. One chain of frames only: a wake cancels the timer.
EM_JS(void, td_js_set_idle_ms, (int ms), {
    if (!Module["tdIdleScheduler"]) {
        Module["tdIdleScheduler"] = true;
        Module["tdIdleMs"] = 0;
        Module["tdTimer"] = 0;
        Browser.mainLoop.scheduler = function() {
            if (Module["tdIdleMs"] > 0) {
                Module["tdTimer"] = setTimeout(function() {
                    Module["tdTimer"] = 0;
                    Browser.mainLoop.runner();
                }, Module["tdIdleMs"]);
            } else {
                Browser.requestAnimationFrame(Browser.mainLoop.runner);
            }
        };
        Module["tdWake"] = function() {
            if (!Module["tdTimer"]) return;
            clearTimeout(Module["tdTimer"]);
            Module["tdTimer"] = 0;
            Browser.requestAnimationFrame(Browser.mainLoop.runner);
        };
        ["pointerdown", "pointermove", "pointerup", "touchstart", "touchmove", "touchend", "keydown", "keyup", "wheel",
         "resize", "focus", "visibilitychange", "popstate"].forEach(function(type) {
            window.addEventListener(type, Module["tdWake"], {capture: true, passive: true});
        });
    }
    Module["tdIdleMs"] = ms;
});

bool Tappable(const Node& node) {
    if (!GroupInteractable(node) || GroupAlpha(node) < 0.99f) return false;
    if (auto* button = node.GetComponent<Button>()) return button->Interactable();
    if (auto* toggle = node.GetComponent<Toggle>()) return toggle->interactable;
    return node.GetComponent<PointerHandler>() != nullptr;
}

void Describe(Node& node, const std::string& parentPath, nlohmann::json& out) {
    if (!node.ActiveInHierarchy()) return;
    const std::string path = parentPath.empty() ? node.Name() : parentPath + "/" + node.Name();
    auto* rt = node.GetComponent<RectTransform>();
    auto* canvas = rt ? CanvasOf(node) : nullptr;
    if (rt && canvas) {
        Rect r = ScreenRectOf(*rt, *canvas);
        nlohmann::json entry = {{"path", path}, {"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}, {"tappable", Tappable(node)}};
        if (auto* image = node.GetComponent<Image>(); image && image->enabled) {
            if (image->sprite) entry["sprite"] = image->sprite->name;
            entry["alpha"] = image->color.a;
        }
        if (auto* text = node.GetComponent<Text>(); text && text->enabled) entry["text"] = text->text;
        out.push_back(std::move(entry));
    }
    for (size_t i = 0; i < node.ChildCount(); ++i) Describe(node.Child(i), path, out);
}

}  // namespace

void AttachWebHost(EngineHost* host) { gHost = host; }

void SetWebKiosk(bool on) { td_js_kiosk(on ? 1 : 0); }

void TellPageFirstFrame() { td_js_first_frame(); }

void SetWebIdleWait(double seconds) { td_js_set_idle_ms(seconds > 0.004 ? static_cast<int>(seconds * 1000) : 0); }

void LeaveWebPage() {
    Log::Info("Web: the game asked to quit; the page goes back");
    td_js_leave_page();
}

void FetchWebSpeech(const std::string& language) { td_js_fetch_speech(language.c_str()); }

void ShowWebWaiting(bool waiting) { td_js_waiting(waiting ? 1 : 0); }

std::string DescribeLayout(Node& root) {
    nlohmann::json nodes = nlohmann::json::array();
    for (size_t i = 0; i < root.ChildCount(); ++i) Describe(root.Child(i), "", nodes);
    return nodes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace td

// Called by the page (Module._td_web_*).
extern "C" {

// The browser's or phone's back button.
EMSCRIPTEN_KEEPALIVE void td_web_back() {
    // Straight to the input, between frames: the next update sees the key released.
    if (!td::gHost) return;
    td::gHost->Input().KeyDown(td::Key::Back);
    td::gHost->Input().KeyUp(td::Key::Back);
}

// The page left full screen while the child lock holds it.
EMSCRIPTEN_KEEPALIVE void td_web_left_fullscreen() {
    if (td::gHost) td::gHost->FullscreenLeft();
}

// {"screen": [w, h], "nodes": [...]} in device pixels, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* td_web_layout() {
    static std::string text;
    if (!td::gHost) return "{}";
    td::Vec2 size = td::gHost->ScreenSize();
    text = "{\"screen\":[" + std::to_string(size.x) + "," + std::to_string(size.y) +
           "],\"nodes\":" + td::DescribeLayout(td::gHost->Root()) + "}";
    return text.c_str();
}

}  // extern "C"
