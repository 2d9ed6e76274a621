#pragma once
// The number keys of the counting game on screen: one big rounded key per number, in a row.
//
//   Key<n>         RectTransform (placed by the row's grid), Button, NumberKeyView
//     Holder       Image: the key's colour; it pulses when the keyboard invites an answer
//       Label      Text: the number
#include <memory>
#include <vector>

#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/numbers/Keyboard.h"

namespace td {

// Binds one key of the keyboard model to its button, label and pulse.
class NumberKeyView final : public Component {
public:
    // The view keeps the key and unhooks the key's pulse from itself when it goes.
    void Init(Tweener& tweener, NumberButtonPtr key, Button& button, Node& holder, Text& label);
    ~NumberKeyView() override;

    const NumberButtonPtr& Key() const { return _key; }
    Node& Holder() const { return *_holder; }
    Text& Label() const { return *_label; }
    Button& KeyButton() const { return *_button; }

private:
    void Pulse(const PunchSettings& punch);

    Tweener* _tweener = nullptr;
    NumberButtonPtr _key;
    Button* _button = nullptr;
    Node* _holder = nullptr;
    Text* _label = nullptr;
    Tween _pulse;
    Subscription _click;
};

struct NumberKeyRowLayout {
    float keySize = 108;  // canvas pixels: about 80 px on a 960 x 600 screen
    float spacing = 10;
    float padding = 14;   // of the panel behind the keys
    float bottomMargin = 18;
};

// A panel along the bottom edge of parent (a stretched UI node) with one key per model key, in the
// models' order. Returns the key views in that order.
std::vector<NumberKeyView*> BuildNumberKeyRow(Node& parent, Tweener& tweener, const std::vector<NumberButtonPtr>& keys,
                                              const NumberKeyRowLayout& layout = {});

}  // namespace td
