#pragma once
// What the grown-up engagement popups add to the shared popup kit (engine/ui/PopupKit.h): the card
// proportions of the rate-app dialog, the parents' corner and the thanks popup, wrapped lines, big
// rounded buttons, their drawn art and back-key handling. Sizes are canvas pixels on the
// 1280 × 800 reference; every touch target is at least 90 px.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/PopupKit.h"
#include "navigation/BackButtonService.h"

namespace td {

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
