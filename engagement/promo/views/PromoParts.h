#pragma once
// Small pieces the offer popup and the menu button share: a label in the current language and the
// punch a button's face gives when pressed.
#include <optional>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"

namespace td {

// Shows a term in the current language, or the English text while the term has no translation.
class PromoLabel final : public Component {
public:
    void Bind(const Localization* localization, std::string term, std::string english);
    const std::string& Term() const { return _term; }

private:
    std::string _term;
    std::optional<LocalizedText> _text;
};

// Every click gives the face a short punch of scale, so a press is seen before anything opens.
class PromoPressPunch final : public Component {
public:
    static constexpr float Seconds = 0.25f;
    void Bind(Button& button, Tweener& tweener, Node& face);

private:
    Subscription _click;
    Tween _punch;
};

}  // namespace td
