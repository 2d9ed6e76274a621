/*
 * Puts the keyboard model's keys on screen and carries signals both ways: a button click goes to
 * the model key, and the model's scale effect comes back as a punch tween on the card.
 * BuildNumberKeyRow creates the nodes and hands them to Init, which must run before the accessors
 * or a pulse are used, since the pointers are null until then. The view shares ownership of its
 * key, so the hook it placed there has to be taken out when the view goes.
 */
#include "games/numbers/views/NumberKeyView.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/scene/ProceduralArt.h"

namespace td {

void NumberKeyView::Init(Tweener& tweener, NumberButtonPtr key, Button& button, Node& holder, Text& label) {
    TD_ASSERT(key != nullptr, "NumberKeyView needs the keyboard model's key it shows");
    _tweener = &tweener;
    _key = std::move(key);
    _button = &button;
    _holder = &holder;
    _label = &label;
    _label->text = _key->LabelText();
    _key->SetScaleEffectView([this](const PunchSettings& punch) { Pulse(punch); });
    // A bare pointer is enough: _key keeps the model alive, and _click, declared after _key, is
    // destroyed before it.
    const NumberButtonPresenter* model = _key.get();
    _click = button.onClick.Subscribe([model] { model->Click(); });
}

// A view that never went through Init has no key to unhook.
NumberKeyView::~NumberKeyView() {
    // The keyboard's pulse timers may outlive the scene.
    if (_key) _key->SetScaleEffectView(nullptr);
}

void NumberKeyView::Pulse(const PunchSettings& punch) {
    // A pulse cut short leaves the card at some in-between scale, so the old tween is stopped and
    // the scale put back to 1 before the next one starts.
    _pulse.Kill();
    Node* holder = _holder;
    holder->SetLocalScale({1, 1});
    _pulse = _tweener->Punch([holder] { return holder->LocalScale(); }, [holder](Vec2 s) { holder->SetLocalScale(s); },
                             Vec2{punch.Amount.x, punch.Amount.y}, punch.DurationSecs, punch.Vibrato, punch.Elasticity);
    // The tween's callbacks hold a bare node pointer, so the tween is tied to that node's
    // lifetime.
    _pulse.SetLink(holder->Lifetime());
}

std::vector<NumberKeyView*> BuildNumberKeyRow(Node& parent, Tweener& tweener, const std::vector<NumberButtonPtr>& keys,
                                              const NumberKeyRowLayout& layout) {
    // Bright, distinct colours, so the keys read as things to press even before the numbers do.
    const Color colours[] = {{0.95f, 0.36f, 0.33f, 1}, {1.0f, 0.60f, 0.18f, 1}, {0.96f, 0.76f, 0.12f, 1},
                             {0.45f, 0.76f, 0.28f, 1}, {0.18f, 0.70f, 0.62f, 1}, {0.25f, 0.58f, 0.92f, 1},
                             {0.48f, 0.42f, 0.88f, 1}, {0.78f, 0.38f, 0.80f, 1}, {0.93f, 0.40f, 0.62f, 1},
                             {0.55f, 0.45f, 0.35f, 1}};
    const float count = static_cast<float>(keys.size());
    // Five keys at the default layout take 5 * 108 + 4 * 10 = 580, and the panel 608 with its
    // padding. The check keeps an empty row at 0 instead of minus one gap.
    const float rowWidth = count * layout.keySize + (count > 0 ? (count - 1) * layout.spacing : 0);

    auto& panel = parent.CreateChild("Keyboard");
    auto& rt = UiRect(panel);
    // Here y 1 is the bottom edge and y grows downwards, so the negative offset lifts the panel by
    // its margin.
    rt.anchorMin = rt.anchorMax = {0.5f, 1};
    rt.pivot = {0.5f, 1};
    rt.anchoredPosition = {0, -layout.bottomMargin};
    rt.sizeDelta = {rowWidth + 2 * layout.padding, layout.keySize + 2 * layout.padding};
    AddImage(panel, RoundedCardSprite(), {1, 0.97f, 0.88f, 0.8f}, false);

    auto& row = CreateStretchedChild(panel, "Keys");
    auto& grid = row.AddComponent<GridLayoutGroup>();
    grid.cellSize = {layout.keySize, layout.keySize};
    grid.spacing = {layout.spacing, layout.spacing};
    // As many columns as keys keeps the grid to a single row.
    grid.columns = static_cast<int>(keys.size());

    std::vector<NumberKeyView*> views;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto& key = row.CreateChild("Key" + keys[i]->LabelText());
        UiRect(key);
        auto& button = key.AddComponent<Button>();
        auto& holder = CreateStretchedChild(key, "Holder");
        // Colours repeat after ten keys: the eleventh has the first key's colour again.
        AddImage(holder, RoundedCardSprite(), colours[i % std::size(colours)], true);
        auto& labelNode = CreateStretchedChild(holder, "Label");
        auto& label = labelNode.AddComponent<Text>();
        label.fontSize = layout.keySize * 0.66f;
        label.color = Color::White();
        label.outline = 3;
        label.outlineColor = {0.2f, 0.2f, 0.3f, 1};
        auto& view = key.AddComponent<NumberKeyView>();
        view.Init(tweener, keys[i], button, holder, label);
        views.push_back(&view);
    }
    return views;
}

}  // namespace td
