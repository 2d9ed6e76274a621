#pragma once
// The browser build's glue to its page (web/index.html): the page's back button reaches the game
// as the back key, a quitting game leaves the page instead of stopping, and browser tests read
// where things are on screen. Compiled into the browser build only.
#include <string>

namespace td {

class EngineHost;
class Node;

// The host the page talks to; null detaches it.
void AttachWebHost(EngineHost* host);

// Asks the page to fetch a language's speech clips (its own package) if it has them and has not
// yet; they land under assets/speech/<language> a moment later.
void FetchWebSpeech(const std::string& language);

// The first frame is on the canvas: the page takes its loading screen away.
void TellPageFirstFrame();

// The next frame in this long unless an event comes first; 0: at the next animation frame.
void SetWebIdleWait(double seconds);

// Asks the page to go back in the browser's history; the game stays on its menu if it cannot.
void LeaveWebPage();

// The child lock in the page: full screen, the keyboard locked (so Escape is held by the game) and
// the screen turned landscape, each where the browser offers it; off gives them back.
void SetWebKiosk(bool on);

// Whether the game waits for content still downloading: the page shows that it loads.
void ShowWebWaiting(bool waiting);

// The UI under root as a JSON array, in tree order: every active node on a canvas with its screen
// rectangle in device pixels ({"path", "x", "y", "w", "h", "tappable"}, and "sprite" and "alpha"
// of its image, "text" of its text).
std::string DescribeLayout(Node& root);

}  // namespace td
