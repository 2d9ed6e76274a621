#pragma once
// What every grown-up popup shares (the parental gate, the settings, the rate-app and parents'
// popups, the offer): a dimmed screen with a soft card on it, a title in the current language, a
// round close button, drawn art, press feedback and closing by the back key; the card proportions,
// wrapped lines and big rounded buttons of the engagement popups. Sizes are canvas pixels on the
// 1280 × 800 reference; every touch target is at least 90 px.
//
// Sections: PopupArt, labels and press feedback, the frame and corner buttons, back-key handling,
// CardArt, wrapped text, the card popup and its buttons.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"

namespace td {

namespace PopupArt {

inline constexpr Color Dim{0.16f, 0.12f, 0.32f, 0.45f};
inline constexpr Color Paper{1.0f, 0.98f, 0.94f, 1};
inline constexpr Color Shade{0.16f, 0.1f, 0.3f, 0.28f};
inline constexpr Color Ink{0.3f, 0.24f, 0.46f, 1};
inline constexpr Color Soft{0.94f, 0.92f, 1.0f, 1};  // a well on the card
inline constexpr Color CloseFace{0.95f, 0.45f, 0.45f, 1};
inline constexpr float CloseSize = 100;
inline constexpr float MinTouch = 90;
// The grown-ups' buttons in the menu's corners: smaller than the game cards and one soft grey-blue,
// so a child's eye goes to the games, not to a bright star.
inline constexpr float CornerButtonSize = 96;
inline constexpr Color CornerIcon{0.47f, 0.52f, 0.66f, 1};

// Alpha of a texel at a signed distance (texels, negative inside): a one-texel soft edge, so
// shapes need no supersampling.
float Coverage(float distance);
// White, for tinting. Cached by size: drawn at the size it is shown, so corners stay round.
std::shared_ptr<Sprite> RoundedRect(int width, int height, float radius);
std::shared_ptr<Sprite> Disc(int diameter);
// A white × with round ends.
std::shared_ptr<Sprite> Cross();

}  // namespace PopupArt

// Shows a term in the current language, or the English text while the term has no translation.
class LocalizedLabel final : public Component {
public:
    void Bind(const Localization* localization, std::string term, std::string english);
    const std::string& Term() const { return _term; }

private:
    std::string _term;
    std::optional<LocalizedText> _text;
};

// Every click of the button gives its face a short punch, so a press is seen before anything moves away.
class PressPunch final : public Component {
public:
    static constexpr float Seconds = 0.25f;
    void Bind(Button& button, Tweener& tweener, Node& face);

private:
    Subscription _click;
    Tween _punch;
};

struct PopupFrameStyle {
    Vec2 panelSize{760, 540};
    std::string titleTerm;  // "": no title
    std::string titleEnglish;
    bool closeOnCorner = true;  // false: the popup brings its own way out
    // The card's proportions; each popup family keeps its own.
    float cornerRadius = 40;
    float shadeDrop = 10;                         // how far the shade peeks out below the card
    float titleInset = 2 * PopupArt::CloseSize;   // the title is this much narrower than the card
    float titleY = 62;                            // the title's centre below the card's top
    float titleFontSize = 46;
    float closeInset = 24;                        // the close button's centre in from the corner
};

// The scene objects of a built frame; all live under root.
struct PopupFrame {
    Node* root = nullptr;   // stretched over the parent; the view the view manager shows
    Node* panel = nullptr;  // the card; content goes below its title
    Text* title = nullptr;  // or none
    Node* close = nullptr;  // the round × on the card's top-right corner, a Button with a PressPunch; or none
};

// Builds a popup as the last child of parent (a stretched UI node). The dim layer takes every
// press that misses the card, so nothing underneath reacts.
PopupFrame BuildPopupFrame(Node& parent, std::string name, const PopupFrameStyle& style, Tweener& tweener,
                           const Localization* localization);

// The round × as the last child of panel, its centre inset from the top-right corner.
Button& BuildPopupClose(Node& panel, float inset, Tweener& tweener);

// A round button for a screen corner (the menu's rate, parents' corner and offer buttons): a paper
// disc with a shade and an icon, inset by iconInset (36% of size when not given). Placed by the
// top-left or top-right corner of parent.
Button& BuildCornerButton(Node& parent, std::string name, float size, Vec2 anchor, Vec2 offset,
                          std::shared_ptr<Sprite> icon, Color iconColor, Tweener& tweener,
                          std::optional<float> iconInset = {});

// A UI child boxed at a fixed size, placed by its centre relative to the parent's top centre.
Node& PlaceChild(Node& parent, std::string name, Vec2 size, Vec2 topCentreOffset);

// Being the back button's top handler while a popup is up; leaves the stack when destroyed.
class BackKeyRegistration {
public:
    BackKeyRegistration() = default;
    BackKeyRegistration(const BackKeyRegistration&) = delete;
    BackKeyRegistration& operator=(const BackKeyRegistration&) = delete;
    ~BackKeyRegistration() { Set(false); }

    void Attach(IBackButtonService& service, IBackButtonHandler& handler) {
        _service = &service;
        _handler = &handler;
    }
    void Set(bool registered);
    bool IsRegistered() const { return _registered; }

private:
    IBackButtonService* _service = nullptr;
    IBackButtonHandler* _handler = nullptr;
    bool _registered = false;
};

// A popup closed by its close button or the back key: registered as the top back-button handler
// while its node is active, and hidden through the view manager.
class ClosablePopup final : public Component, public IBackButtonHandler {
public:
    void Bind(ViewManager& views, std::string viewName, IBackButtonService& backButtons, Button& close);
    void Close();
    void OnBackButtonPressed() override { Close(); }
    void OnActiveChanged(bool activeInHierarchy) override { _backKey.Set(activeInHierarchy); }

private:
    ViewManager* _views = nullptr;
    std::string _viewName;
    Subscription _close;
    BackKeyRegistration _backKey;
};

namespace CardArt {

inline constexpr Color SoftInk{0.45f, 0.4f, 0.58f, 1};
inline constexpr Color Well = PopupArt::Soft;
inline constexpr Color Gold{1.0f, 0.78f, 0.16f, 1};
inline constexpr Color StarOff{0.86f, 0.84f, 0.94f, 1};
inline constexpr Color Heart{0.95f, 0.4f, 0.52f, 1};
inline constexpr Color Go{0.33f, 0.72f, 0.42f, 1};      // the button that does the thing
inline constexpr Color Mild{0.9f, 0.88f, 0.96f, 1};     // the button that doesn't
inline constexpr Color Sun{1.0f, 0.8f, 0.3f, 1};
inline constexpr float ButtonHeight = 104;
inline constexpr float MinTouch = PopupArt::MinTouch;

// White shapes for tinting, beside PopupArt's.
std::shared_ptr<Sprite> HeartShape();
// A round arrow: "another one".
std::shared_ptr<Sprite> Again();

}  // namespace CardArt

// Breaks a text into at most maxLines lines of about equal length, each at most maxChars code
// points where the words allow (a longer word keeps its own line); the last line takes what is left.
std::vector<std::string> WrapText(const std::string& text, size_t maxChars, size_t maxLines);

// A message of a few lines: one Text per line (each on its own centred node, one line high), filled
// by wrapping the term's translation; the lines in use are centred on the label.
class WrappedTermLabel final : public Component {
public:
    void Bind(const Localization* localization, std::vector<Text*> lines, size_t maxCharsPerLine);
    // Shows the term's translation; without one, english (or the term itself when english is empty).
    void SetTerm(std::string term, std::string english = {});
    const std::string& Term() const { return _term; }
    // The lines as shown, empty ones left out.
    std::string ShownText() const;

private:
    void Fill(const std::string& text);

    const Localization* _localization = nullptr;
    std::vector<Text*> _lines;
    size_t _maxChars = 40;
    std::string _term;
    std::optional<LocalizedText> _text;
};

struct CardPopupStyle {
    Vec2 panelSize{820, 560};
    std::string titleTerm;  // "": no title
    std::string titleEnglish;
    bool closeOnCorner = true;
};

// The scene objects of a built card popup; all under root.
struct CardPopup {
    Node* root = nullptr;   // stretched over the parent: the view the view manager shows
    Node* panel = nullptr;  // the card
    Text* title = nullptr;
    Button* close = nullptr;  // the round × on the card's top-right corner, or none
};

// Builds the popup as the last child of parent (a stretched UI node). The dim layer takes every press
// that misses the card, so nothing underneath reacts.
CardPopup BuildCardPopup(Node& parent, std::string name, const CardPopupStyle& style, Tweener& tweener,
                         const Localization* localization);

struct CardButtonStyle {
    Vec2 size{300, CardArt::ButtonHeight};
    Color face = CardArt::Go;
    Color ink = Color::White();
    std::string term;
    std::string english;
    std::shared_ptr<Sprite> icon;  // drawn left of the label; none: the label alone
    float fontSize = 40;
};

// A rounded button with a shade below and a label (and icon) on its face; the node holds the Button.
Button& BuildCardButton(Node& parent, std::string name, Vec2 topCentreOffset, const CardButtonStyle& style,
                        Tweener& tweener, const Localization* localization);

}  // namespace td
