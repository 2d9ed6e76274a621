/*
 * Builds the settings card in code: it works out one set of measures from the options given, then
 * places the sound rows, the optional language grid and the Close button on a popup frame. A
 * Toggle's value drives the colours, marks and knob of its row, and the presenter bound near the
 * end receives the same toggles together with the audio settings. Language buttons repaint from
 * the shared current language, not from their own click. Positions down the panel count from its
 * top, those across it from its centre line.
 */
#include "audio/settings/views/SettingsPopup.h"

#include "audio/settings/views/SettingsArt.h"
#include "engine/ui/PopupKit.h"

namespace td {

namespace {

constexpr Vec2 PanelSize{760, 600};
constexpr Vec2 RowSize{640, 104};
// Centres at 172, 292 and 412; a row 104 high leaves 16 free before the next, where the compact
// measures leave 8.
constexpr float RowPitch = 120, FirstRowY = 172;
// With rows added by others the rows close up, so the card still fits a phone's height.
constexpr float CompactRowHeight = 92, CompactPitch = 100, CompactFirstRowY = 156;
// With the language grid: the toggles and Close on the left, the grid on the right.
constexpr Vec2 WidePanelSize{1120, 600};
constexpr Vec2 WideRowSize{560, 104};
// The two columns must not overlap: the rows span -250 ± 280, so -530 to 30, and the buttons 290 ±
// (165 + 75), so 50 to 530. That leaves 20 between them and 30 at either edge of the 1120 wide
// panel.
constexpr float WideColumnX = -250;
constexpr float GridX = 290, GridLabelY = 138, GridFirstRowY = 215;
constexpr Vec2 LanguageSize{150, PopupArt::MinTouch};
constexpr Vec2 LanguagePitch{165, 98};
constexpr int GridColumns = 3;
constexpr float DiscSize = 88;
constexpr Vec2 TrackSize{160, 80};
constexpr float KnobSize = 64, MarkSize = 44;
constexpr Vec2 CloseSize{300, 92};

const Color RowColor = PopupArt::Soft;
const Color OnColor{0.3f, 0.74f, 0.42f, 1};
const Color OffColor{0.72f, 0.72f, 0.77f, 1};
const Color OffInk{0.58f, 0.56f, 0.64f, 1};
const Color CloseColor{0.45f, 0.38f, 0.85f, 1};
const Color ChosenColor{0.18f, 0.68f, 0.74f, 1};

// What sets one sound row apart. The icon is a function rather than a sprite, so the table can be
// static while the picture is asked for only when BuildRow runs.
struct RowKind {
    const char* name;
    const char* term;
    const char* english;
    std::shared_ptr<Sprite> (*icon)();
    Color accent;
};

// Lays the row out from both ends: the disc hangs on the left edge, the switch on the right, and
// the label gets the width between. The Toggle sits on the row's own node and its value is not set
// here.
Toggle& BuildRow(Node& panel, const RowKind& kind, Vec2 size, Vec2 centre, Tweener& tweener,
                 const Localization* localization) {
    Node& row = PlaceChild(panel, kind.name, size, centre);
    AddImage(row, PopupArt::RoundedRect(static_cast<int>(size.x), static_cast<int>(size.y), 30), RowColor, true);
    auto& toggle = row.AddComponent<Toggle>();
    SoundToggleLook::Parts parts;

    Node& disc = CreateAnchoredChild(row, "Icon", {DiscSize, DiscSize}, {0, 0.5f}, {14 + DiscSize / 2, 0});
    parts.disc = &AddImage(disc, PopupArt::Disc(static_cast<int>(DiscSize)), kind.accent, false);
    Node& icon = CreateStretchedChild(disc, "Picture");
    UiRect(icon).sizeDelta = {-20, -20};
    AddImage(icon, kind.icon(), Color::White(), false);
    Node& slash = CreateStretchedChild(disc, "Slash");
    UiRect(slash).sizeDelta = {-10, -10};
    AddImage(slash, SettingsArt::OffSlash(), Color::White(), false);
    parts.slash = &slash;

    // Between the icon and the switch.
    const float labelWidth = size.x - 126 - 18 - TrackSize.x - 16;
    // 126 is the disc's margin of 14, its width of 88 and a gap of 24. A 640 wide row leaves the
    // label 640 - 126 - 18 - 160 - 16 = 320 and a 560 wide one 240, so a row must be wider than
    // 320 to have a label at all.
    Node& label = CreateAnchoredChild(row, "Label", {labelWidth, size.y}, {0, 0.5f}, {126 + labelWidth / 2, 0});
    auto& text = label.AddComponent<Text>();
    text.fontSize = 44;
    text.FitWidth(30);
    text.align = TextAlign::Left;
    label.AddComponent<LocalizedLabel>().Bind(localization, kind.term, kind.english);
    parts.label = &text;

    Node& track = CreateAnchoredChild(row, "Switch", TrackSize, {1, 0.5f}, {-18 - TrackSize.x / 2, 0});
    parts.track = &AddImage(track, PopupArt::RoundedRect(static_cast<int>(TrackSize.x), static_cast<int>(TrackSize.y),
                                                        TrackSize.y / 2),
                            OnColor, false);
    // 80 - 32 - 8 = 40, which stops the knob 8 short of the track's edge at both ends.
    parts.knobTravel = TrackSize.x / 2 - KnobSize / 2 - 8;
    // Each mark sits at the end the knob leaves free: the tick at -40, because the knob is at 40
    // when on, and the cross the other way round.
    Node& onMark = CreateAnchoredChild(track, "On", {MarkSize, MarkSize}, {0.5f, 0.5f}, {-parts.knobTravel, 0});
    AddImage(onMark, SettingsArt::Check(), Color::White(), false);
    parts.onMark = &onMark;
    Node& offMark = CreateAnchoredChild(track, "Off", {MarkSize - 6, MarkSize - 6}, {0.5f, 0.5f}, {parts.knobTravel, 0});
    AddImage(offMark, PopupArt::Cross(), Color::White(), false);
    parts.offMark = &offMark;
    // Created at the on end; the Bind below moves it to where the toggle's value puts it.
    Node& knob = CreateAnchoredChild(track, "Knob", {KnobSize, KnobSize}, {0.5f, 0.5f}, {parts.knobTravel, 0});
    AddImage(knob, PopupArt::Disc(static_cast<int>(KnobSize)), Color::White(), false);
    parts.knob = &knob;

    // Must come after every part is filled in: Bind paints at once, and Apply follows the pointers
    // in parts without checking them.
    row.AddComponent<SoundToggleLook>().Bind(toggle, tweener, kind.accent, parts);
    return toggle;
}

// PressPunch is given the face, not the button's node. The pill and the label are children of the
// face, so they move along with it.
Button& BuildClose(Node& panel, Vec2 centre, Tweener& tweener, const Localization* localization) {
    Node& node = PlaceChild(panel, "Close", CloseSize, centre);
    auto& button = node.AddComponent<Button>();
    auto pill = PopupArt::RoundedRect(static_cast<int>(CloseSize.x), static_cast<int>(CloseSize.y), CloseSize.y / 2);
    Node& face = CreateStretchedChild(node, "Face");
    AddImage(face, pill, PopupArt::Shade, true);
    Node& top = CreateStretchedChild(face, "Pill");
    // 8 shorter than the face and shifted by half of that, so one edge stays flush and the darker
    // face shows as a strip along the other.
    UiRect(top).sizeDelta = {0, -8};
    UiRect(top).anchoredPosition = {0, -4};
    AddImage(top, pill, CloseColor, false);
    Node& label = CreateStretchedChild(top, "Label");
    UiRect(label).sizeDelta = {-CloseSize.y / 2, 0};  // clear of the pill's round ends
    auto& text = label.AddComponent<Text>();
    text.fontSize = 44;
    text.FitWidth(30, 1);
    text.color = Color::White();
    label.AddComponent<LocalizedLabel>().Bind(localization, "ui_close", "Close");
    node.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

// Fills the grid row by row in the order of the options and returns the buttons in that same
// order. The nodes own the buttons, so the returned pointers are good only while the grid exists.
std::vector<std::pair<std::string, Button*>> BuildLanguageGrid(Node& panel, LanguageChoice& choice, Tweener& tweener,
                                                               const Localization* localization) {
    Node& title = PlaceChild(panel, "LanguageLabel", {LanguagePitch.x * GridColumns, 44}, {GridX, GridLabelY});
    auto& titleText = title.AddComponent<Text>();
    titleText.fontSize = 36;
    titleText.FitWidth(26, 1);
    titleText.color = PopupArt::Ink;
    title.AddComponent<LocalizedLabel>().Bind(localization, "ui_language", "Language");

    // Rounds up to whole rows: 9 options give 11 / 3 = 3, 10 give 12 / 3 = 4, and none give 0.
    const float rows = static_cast<float>((choice.Options().size() + GridColumns - 1) / GridColumns);
    const Vec2 gridSize{LanguagePitch.x * GridColumns, LanguagePitch.y * rows};
    // The grid's top edge is set to the top of its first row of buttons. The half button height
    // added to each child's y then brings row 0 back to 215 and row 1 to 313, however many rows
    // there are.
    Node& grid = PlaceChild(panel, "Languages", gridSize, {GridX, GridFirstRowY - LanguageSize.y / 2 + gridSize.y / 2});
    std::vector<std::pair<std::string, Button*>> buttons;
    const auto options = choice.Options();
    for (size_t i = 0; i < options.size(); ++i) {
        // Columns 0, 1 and 2 become -1, 0 and 1, so x is -165, 0 or 165. Option 4, for example, is
        // column 1 of row 1 and lands on the grid's centre line.
        const float column = static_cast<float>(i % GridColumns) - (GridColumns - 1) / 2.0f;
        const float row = static_cast<float>(i / GridColumns);
        Node& node = PlaceChild(grid, options[i].code, LanguageSize,
                                {column * LanguagePitch.x, LanguageSize.y / 2 + row * LanguagePitch.y});
        auto& button = node.AddComponent<Button>();
        Node& face = CreateStretchedChild(node, "Face");
        auto& faceImage = AddImage(face, PopupArt::RoundedRect(static_cast<int>(LanguageSize.x),
                                                               static_cast<int>(LanguageSize.y), 26),
                                   RowColor, true);
        Node& label = CreateStretchedChild(face, "Label");
        UiRect(label).sizeDelta = {-12, 0};
        auto& text = label.AddComponent<Text>();
        text.fontSize = 30;
        text.FitWidth(22);
        text.text = options[i].name;  // its own name in every language
        node.AddComponent<LanguageButton>().Bind(choice, options[i].code, button, faceImage, text);
        node.AddComponent<PressPunch>().Bind(button, tweener, face);
        buttons.emplace_back(options[i].code, &button);
    }
    return buttons;
}

}  // namespace

// The click only asks for the language; the colours follow Current, so the button chosen before
// clears itself and a change made elsewhere shows too. The callbacks hold plain pointers, so
// choice, face and label must outlive the subscriptions.
void LanguageButton::Bind(LanguageChoice& choice, std::string code, Button& button, Image& face, Text& label) {
    LanguageChoice* target = &choice;
    // Copies code, and has to come before the subscription below, which moves it away; in the
    // other order a click would choose a moved-from string.
    _click = button.onClick.Subscribe([target, code] { target->Choose(code); });
    Image* faceImage = &face;
    Text* text = &label;
    _current = choice.Current().Subscribe([faceImage, text, code = std::move(code)](const std::string& now) {
        const bool chosen = now == code;
        faceImage->color = chosen ? ChosenColor : RowColor;
        text->color = chosen ? Color::White() : PopupArt::Ink;
    });
}

// The fields are stored first because Apply reads them. The present state is painted without a
// slide, and Skip(1) drops the stream's first value so that the opening state is not animated
// again.
void SoundToggleLook::Bind(Toggle& toggle, Tweener& tweener, Color accent, const Parts& parts) {
    _tweener = &tweener;
    _accent = accent;
    _parts = parts;
    Apply(toggle.isOn.Value(), false);
    _on = toggle.isOn.AsObservable().Skip(1).Subscribe([this](bool on) { Apply(on, true); });
}

// Colours and marks switch at once; only the knob takes time, and only when animate is set.
void SoundToggleLook::Apply(bool on, bool animate) {
    _parts.disc->color = on ? _accent : OffColor;
    _parts.slash->SetActive(!on);
    _parts.label->color = on ? PopupArt::Ink : OffInk;
    _parts.track->color = on ? OnColor : OffColor;
    _parts.onMark->SetActive(on);
    _parts.offMark->SetActive(!on);
    auto& knob = _parts.knob->RequireComponent<RectTransform>();
    const float x = on ? _parts.knobTravel : -_parts.knobTravel;
    // Ends a slide still running, which would otherwise keep writing x against the new one. The
    // next slide reads its start from the knob, so a flip halfway turns back from there without a
    // jump.
    _slide.Kill();
    if (!animate) {
        knob.anchoredPosition.x = x;
        return;
    }
    RectTransform* target = &knob;
    _slide = _tweener->To([target] { return target->anchoredPosition.x; },
                          [target](float v) { target->anchoredPosition.x = v; }, x, SlideSeconds);
    // The tween's functions hold a bare pointer to the knob's transform, so the tween is tied to
    // the knob's lifetime.
    _slide.SetLink(_parts.knob->Lifetime());
}

// Works out the measures, builds the frame and its contents, then binds the presenter and the
// closing component, which need the finished toggles and button. The returned struct holds plain
// pointers into the scene and owns none of it.
SettingsPopup BuildSettingsPopup(Node& parent, const SettingsPopupDeps& deps) {
    TD_ASSERT(CanvasOf(parent) != nullptr, "build the settings popup under a node with a Canvas");
    const bool wide = deps.languages != nullptr;
    // A single extra row is enough to switch all rows, the three sound rows included, to the
    // compact measures.
    const bool compact = deps.extraRows > 0;
    const float rowHeight = compact ? CompactRowHeight : RowSize.y;
    const float pitch = compact ? CompactPitch : RowPitch;
    const float firstRowY = compact ? CompactFirstRowY : FirstRowY;
    const int rows = 3 + deps.extraRows;
    const Vec2 rowSize{wide ? WideRowSize.x : RowSize.x, rowHeight};
    // The close button keeps its place below the last row; the grid keeps the panel's full height.
    const float closeTop = firstRowY + pitch * static_cast<float>(rows - 1) + rowHeight / 2 + (compact ? 16 : 36);
    const float minHeight = wide ? WidePanelSize.y : PanelSize.y;
    // With one extra row closeTop is 156 + 300 + 46 + 16 = 518, and 518 + 92 + 24 makes the panel
    // 634 high. Three rows alone skip this sum, which would give 616, and keep 600; Close then
    // starts at 484, 20 below the last row.
    const Vec2 panelSize{wide ? WidePanelSize.x : PanelSize.x,
                         rows == 3 ? minHeight : std::max(minHeight, closeTop + CloseSize.y + 24)};
    PopupFrameStyle style{panelSize, "ui_settings_title", "Settings", false};
    PopupFrame frame = BuildPopupFrame(parent, SettingsPopup::Name, style, deps.tweener, deps.localization);
    const float columnX = wide ? WideColumnX : 0;

    // The order here is the order on screen and also decides which index of toggles below is
    // music, sfx and speech; change them together.
    static const RowKind kinds[] = {
        {"Music", "ui_settings_music", "Music", &SettingsArt::MusicNote, {0.6f, 0.42f, 0.88f, 1}},
        {"Sounds", "ui_settings_sound", "Sounds", &SettingsArt::Speaker, {0.98f, 0.58f, 0.2f, 1}},
        {"Voice", "ui_settings_speech", "Voice", &SettingsArt::SpeechBubble, {0.18f, 0.68f, 0.74f, 1}},
    };
    SettingsPopup popup;
    popup.root = frame.root;
    popup.panel = frame.panel;
    // Where a fourth row starts: 156 + 300 - 46 = 410 in the compact layout, so the first extra
    // row centres on 456. Without extra rows Close takes up this space.
    popup.extraRowsTop = firstRowY + pitch * 3 - rowHeight / 2;
    popup.rowHeight = rowHeight;
    popup.rowPitch = pitch;
    popup.rowsX = columnX;
    popup.rowWidth = rowSize.x;
    Toggle* toggles[3] = {};
    for (int i = 0; i < 3; ++i)
        toggles[i] = &BuildRow(*frame.panel, kinds[i], rowSize, {columnX, firstRowY + pitch * static_cast<float>(i)},
                               deps.tweener, deps.localization);
    popup.music = toggles[0];
    popup.sfx = toggles[1];
    popup.speech = toggles[2];
    if (wide) popup.languages = BuildLanguageGrid(*frame.panel, *deps.languages, deps.tweener, deps.localization);
    // Measured from the panel's bottom edge, so 24 stays free below it at any panel height.
    popup.close = &BuildClose(*frame.panel, {columnX, panelSize.y - 24 - CloseSize.y / 2}, deps.tweener,
                              deps.localization);

    popup.presenter = &frame.root->AddComponent<AudioSettingsPresenter>();
    // Bind takes the effects toggle before the music one, unlike the order on screen. All three
    // have the same type, so the compiler would not notice a swap.
    popup.presenter->Bind(deps.settings, *popup.sfx, *popup.music, *popup.speech);
    deps.views.Register(SettingsPopup::Name, SettingsPopup::Category, *frame.root);
    frame.root->AddComponent<ClosablePopup>().Bind(deps.views, SettingsPopup::Name, deps.backButtons, *popup.close);
    return popup;
}

}  // namespace td
