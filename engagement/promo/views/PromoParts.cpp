/*
 * Shows a localized term in a Text, with plain English as the fallback, and punches the scale of a
 * button's face on every click.
 */
#include "engagement/promo/views/PromoParts.h"

namespace td {

void PromoLabel::Bind(const Localization* localization, std::string term, std::string english) {
    _term = std::move(term);
    _text.reset();
    Text& label = GetNode().RequireComponent<Text>();
    // The choice is made once per Bind: a term with no translation now stays English until Bind
    // runs again.
    if (localization && localization->HasTranslation(_term)) {
        Text* target = &label;
        _text.emplace(*localization, _term, [target](const std::string& text) { target->text = text; });
    } else {
        label.text = std::move(english);
    }
}

void PromoPressPunch::Bind(Button& button, Tweener& tweener, Node& face) {
    Node* target = &face;
    Tweener* clock = &tweener;
    _click = button.onClick.Subscribe([this, target, clock] {
        // A quick second tap starts again from rest instead of stacking on the first.
        _punch.Kill();
        target->SetLocalScale({1, 1});
        _punch = clock->Punch([target] { return target->LocalScale(); }, [target](Vec2 s) { target->SetLocalScale(s); },
                              Vec2{0.12f, 0.12f}, Seconds, 6, 1);
        // The tween's lambdas hold a raw Node pointer, so the tween is linked to that node's
        // lifetime.
        _punch.SetLink(target->Lifetime());
    });
}

}  // namespace td
