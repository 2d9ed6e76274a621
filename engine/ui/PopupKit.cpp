/*
 * Builds popups and their buttons from code-drawn sprites, and fits their text. The builders
 * create nodes from back to front, attach LocalizedLabel for text and PressPunch for press
 * feedback, and return references or pointers into the tree. BuildCardPopup is a restyled
 * BuildPopupFrame, while WrappedTermLabel spreads one term over several Text lines through
 * WrapText. ClosablePopup ties the close button and the back key to hiding a view. The binding
 * components need their Bind call before they do their work.
 */
#include "engine/ui/PopupKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "engine/core/Errors.h"
#include "engine/core/Utf8.h"
#include "engine/scene/ProceduralArt.h"

namespace td {

namespace PopupArt {

// Turns a signed distance in pixels into alpha over a one-pixel band: -0.5 or less is opaque, 0 is
// half and 0.5 or more is clear. Negative means inside.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

std::shared_ptr<Sprite> RoundedRect(int width, int height, float radius) {
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Sprite>> cache;
    // The radius enters the key in quarter pixels, which avoids comparing floats: 20 and 20.1 both
    // become 80 and share the sprite drawn first.
    auto key = std::make_tuple(width, height, static_cast<int>(std::lround(radius * 4)));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const float hw = width / 2.0f, hh = height / 2.0f;
    auto sprite = DrawProceduralSprite(width, height, fmt::format("popup_round_{}x{}", width, height),
                                       [=](float x, float y) {
                                           // The box is half a pixel smaller on each side than the
                                           // texture, so the outer edge has some room to fade
                                           // before the texture ends.
                                           float d = RoundedBoxDistance(x, y, hw, hh, hw - 0.5f, hh - 0.5f, radius);
                                           return Color::White().WithAlpha(Coverage(d));
                                       },
                                       1);
    cache[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Disc(int diameter) {
    static std::map<int, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(diameter); it != cache.end()) return it->second;
    const float r = diameter / 2.0f;
    auto sprite = DrawProceduralSprite(diameter, diameter, fmt::format("popup_disc_{}", diameter),
                                       [=](float x, float y) {
                                           float d = std::hypot(x - r, y - r) - (r - 0.5f);
                                           return Color::White().WithAlpha(Coverage(d));
                                       },
                                       1);
    cache[diameter] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Cross() {
    static auto sprite = DrawProceduralSprite(64, 64, "popup_cross", [](float x, float y) {
        // The smaller of the two distances joins both diagonals into one shape. Subtracting 6
        // gives each bar that half-thickness, so the strokes are 12 pixels wide with round ends.
        float d = std::min(SegmentDistance(x, y, 18, 18, 46, 46), SegmentDistance(x, y, 46, 18, 18, 46)) - 6;
        return Color::White().WithAlpha(Coverage(d));
    }, 1);
    return sprite;
}

}  // namespace PopupArt

void LocalizedLabel::Bind(const Localization* localization, std::string term, std::string english) {
    _term = std::move(term);
    // Drops any earlier binding before the choice below, so a label bound again to plain English
    // can't still be overwritten by its old term.
    _text.reset();
    Text& label = GetNode().RequireComponent<Text>();
    if (localization && localization->HasTranslation(_term)) {
        Text* target = &label;
        _text.emplace(*localization, _term, [target](const std::string& text) { target->text = text; });
    } else {
        // Taken when there is no localization or it lacks the term. This text is set once, with no
        // binding behind it, so a translation that appears later shows only after another Bind.
        label.text = std::move(english);
    }
}

void PressPunch::Bind(Button& button, Tweener& tweener, Node& face) {
    Node* target = &face;
    Tweener* clock = &tweener;
    _click = button.onClick.Subscribe([this, target, clock] {
        // A quick second tap starts again from rest instead of stacking on the first.
        _punch.Kill();
        // The reset has to sit between Kill and Punch. Before Kill, the old punch could still
        // write over it; after Punch, the new one could take a half-swollen scale from its getter
        // as the size to return to.
        target->SetLocalScale({1, 1});
        _punch = clock->Punch([target] { return target->LocalScale(); }, [target](Vec2 s) { target->SetLocalScale(s); },
                              Vec2{0.12f, 0.12f}, Seconds, 6, 1);
        // The punch's callbacks hold a bare pointer to the face, so it is linked to that node's
        // lifetime and must not outlive it.
        _punch.SetLink(target->Lifetime());
    });
}

// Hangs a child from the parent's top centre, with the offset measured down to the child's own
// centre. A 72-high title at y = 66 therefore covers 30 to 102 below the top edge.
Node& PlaceChild(Node& parent, std::string name, Vec2 size, Vec2 topCentreOffset) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    rt.anchoredPosition = topCentreOffset;
    return node;
}

Button& BuildPopupClose(Node& panel, float inset, Tweener& tweener) {
    // Over the card's corner, partly off it: easy to find, away from what the popup asks.
    Node& close = panel.CreateChild("Close");
    auto& closeRect = UiRect(close);
    closeRect.anchorMin = closeRect.anchorMax = {1, 0};
    closeRect.pivot = {0.5f, 0.5f};
    // Measured from the panel's top right corner to the button's centre. A larger inset moves it
    // inwards, and once it reaches half of CloseSize the button no longer overhangs the card.
    closeRect.anchoredPosition = {-inset, inset};
    closeRect.sizeDelta = {PopupArt::CloseSize, PopupArt::CloseSize};
    auto& button = close.AddComponent<Button>();
    const int size = static_cast<int>(PopupArt::CloseSize);
    // A white rim keeps the red disc apart from the card it overlaps.
    Node& face = CreateStretchedChild(close, "Face");
    AddImage(face, PopupArt::Disc(size), Color::White(), true);
    Node& disc = CreateStretchedChild(face, "Disc");
    // The size change is shared by both sides, so -14 leaves a rim 7 wide. The disc sprite is
    // drawn at the same reduced size to keep its edge sharp; change the two numbers together.
    UiRect(disc).sizeDelta = {-14, -14};
    AddImage(disc, PopupArt::Disc(size - 14), PopupArt::CloseFace, false);
    Node& cross = CreateStretchedChild(disc, "Cross");
    UiRect(cross).sizeDelta = {-30, -30};
    AddImage(cross, PopupArt::Cross(), Color::White(), false);
    close.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

Button& BuildCornerButton(Node& parent, std::string name, float size, Vec2 anchor, Vec2 offset,
                          std::shared_ptr<Sprite> icon, Color iconColor, Tweener& tweener,
                          std::optional<float> iconInset) {
    TD_ASSERT(size >= PopupArt::MinTouch, "corner buttons are pressed by grown-up thumbs: at least PopupArt::MinTouch");
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = anchor;
    // Using the anchor as pivot lines up matching corners: with {1, 0}, the button's top right
    // corner sits at the offset from the parent's top right corner, whatever its size.
    rt.pivot = anchor;
    rt.anchoredPosition = offset;
    rt.sizeDelta = {size, size};
    auto& button = node.AddComponent<Button>();
    const int px = static_cast<int>(size);
    Node& face = CreateStretchedChild(node, "Face");
    Node& shade = CreateStretchedChild(face, "Shade");
    UiRect(shade).anchoredPosition = {0, 5};  // peeks out below: it reads as a key to press
    AddImage(shade, PopupArt::Disc(px), PopupArt::Shade, false);
    Node& top = CreateStretchedChild(face, "Disc");
    AddImage(top, PopupArt::Disc(px), PopupArt::Paper, true);
    Node& picture = CreateStretchedChild(top, "Icon");
    // This is the total for both sides. By default a button of size 100 has a 64-wide icon with 18
    // free on each side.
    const float inset = iconInset.value_or(size * 0.36f);
    UiRect(picture).sizeDelta = {-inset, -inset};
    AddImage(picture, std::move(icon), iconColor, false).preserveAspect = true;
    node.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

PopupFrame BuildPopupFrame(Node& parent, std::string name, const PopupFrameStyle& style, Tweener& tweener,
                           const Localization* localization) {
    PopupFrame frame;
    Node& root = CreateStretchedChild(parent, std::move(name));
    frame.root = &root;
    AddImage(CreateStretchedChild(root, "Dim"), nullptr, PopupArt::Dim, true);

    const int w = static_cast<int>(style.panelSize.x), h = static_cast<int>(style.panelSize.y);
    // Shade and panel use the same sprite and size, so the shade is the card's exact outline, seen
    // where shadeDrop moves it out from behind. It is created first to lie beneath.
    auto card = PopupArt::RoundedRect(w, h, style.cornerRadius);
    Node& shade = root.CreateChild("Shade");
    auto& shadeRect = UiRect(shade);
    shadeRect.sizeDelta = style.panelSize;
    shadeRect.anchoredPosition = {0, style.shadeDrop};
    AddImage(shade, card, PopupArt::Shade, false);

    Node& panel = root.CreateChild("Panel");
    UiRect(panel).sizeDelta = style.panelSize;
    AddImage(panel, card, PopupArt::Paper, true);
    frame.panel = &panel;

    // An empty term means no title node, and frame.title stays null. The same holds for
    // frame.close without closeOnCorner, so callers must check both.
    if (!style.titleTerm.empty()) {
        Node& title =
            PlaceChild(panel, "Title", {style.panelSize.x - style.titleInset, 72}, {0, style.titleY});
        auto& text = title.AddComponent<Text>();
        text.fontSize = style.titleFontSize;
        text.FitWidth(style.titleFontSize * 0.7f, 1);
        text.color = PopupArt::Ink;
        title.AddComponent<LocalizedLabel>().Bind(localization, style.titleTerm, style.titleEnglish);
        frame.title = &text;
    }

    if (style.closeOnCorner) frame.close = &BuildPopupClose(panel, style.closeInset, tweener).GetNode();
    return frame;
}

namespace CardArt {

std::shared_ptr<Sprite> HeartShape() {
    // (x² + y² - 1)³ - x² y³ ≤ 0, y up; supersampled for the soft edge.
    static auto sprite = DrawProceduralSprite(128, 128, "card_heart", [](float px, float py) {
        // Maps 50 texels to one unit, with the origin at (64, 70) and y turned upwards. On the
        // centre line the curve meets y = 1 and y = -1, which puts the notch at row 20 and the tip
        // at row 120.
        const float x = (px - 64) / 50.0f, y = (70 - py) / 50.0f;
        const float a = x * x + y * y - 1;
        return Color::White().WithAlpha(a * a * a - x * x * y * y * y <= 0 ? 1.0f : 0.0f);
    });
    return sprite;
}

std::shared_ptr<Sprite> Again() {
    static auto sprite = DrawProceduralSprite(96, 96, "card_again", [](float x, float y) {
        constexpr float cx = 48, cy = 50, r = 28, open = 1.2f;  // the gap, in radians, before the head
        // About 290 degrees. The gap test doesn't wrap, so end + open must stay below a full turn:
        // 5.06 + 1.2 = 6.26, just under 6.28. Raising either value means handling the wrap.
        constexpr float end = 1.5f * std::numbers::pi_v<float> + 0.35f;  // just right of the top
        const float dx = x - cx, dy = y - cy;
        // y down: angles grow clockwise on screen. The ring runs clockwise from end + open round to end.
        float angle = std::atan2(dy, dx);
        if (angle < 0) angle += 2 * std::numbers::pi_v<float>;
        const bool inGap = angle > end && angle < end + open;
        const bool onRing = std::abs(std::hypot(dx, dy) - r) <= 6 && !inGap;
        // The head at the ring's end, pointing on clockwise.
        const float ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
        const float tx = -std::sin(end), ty = std::cos(end);  // clockwise tangent
        const float nx = std::cos(end), ny = std::sin(end);   // outwards
        // The base of the head straddles the ring, 15 to each side, and its tip lies 20 ahead
        // along the tangent.
        const float ax = ex + nx * 15, ay = ey + ny * 15, bx = ex - nx * 15, by = ey - ny * 15;
        const float tipX = ex + tx * 20, tipY = ey + ty * 20;
        auto side = [](float x0, float y0, float x1, float y1, float qx, float qy) {
            return (x1 - x0) * (qy - y0) - (y1 - y0) * (qx - x0);
        };
        const float e0 = side(ax, ay, bx, by, x, y), e1 = side(bx, by, tipX, tipY, x, y),
                    e2 = side(tipX, tipY, ax, ay, x, y);
        // A point is in the triangle when it is on the same side of its three edges. Accepting
        // both signs makes the corner order irrelevant.
        const bool inHead = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
        return Color::White().WithAlpha(inHead || onRing ? 1.0f : 0.0f);
    });
    return sprite;
}

}  // namespace CardArt

namespace {

// A piece of text no line breaks inside: a word, or one Chinese character with the punctuation
// that follows it. Widths are in half-em units: a Latin letter is one, a Chinese character two.
struct Piece {
    std::string text;
    size_t width = 0;
    bool spaceBefore = false;  // joined to the piece before by a space
};

// Splits text where a line may break. Latin letters gather into a word until whitespace or a
// Chinese character; a Chinese character starts its own piece. So a Latin word directly followed
// by a Chinese one gives separate pieces with no space recorded between them.
std::vector<Piece> Pieces(const std::string& text) {
    std::vector<Piece> pieces;
    bool space = false, open = false;  // open: the last piece still takes letters
    for (char32_t c : DecodeUtf8(text)) {
        if (c == U' ' || c == U'\n' || c == U'\t') {
            // Leading whitespace is dropped, a run of it counts as one space, and a newline is no
            // more than a space. Trailing whitespace sets the flag but no piece follows to use it.
            space = !pieces.empty();
            open = false;
            continue;
        }
        const bool cjk = IsCjk(c);
        // Without a space between, an open piece takes any non-Chinese character, while a closed
        // one takes just closing punctuation. That keeps such a mark from starting a line.
        const bool attach = !pieces.empty() && !space && (open ? !cjk : IsCjkClosing(c));
        if (!attach) pieces.push_back({{}, 0, space});
        pieces.back().text += EncodeUtf8(c);
        pieces.back().width += cjk ? 2 : 1;
        open = !cjk;
        space = false;
    }
    return pieces;
}

// Counts a space as one unit and ignores the one before the first piece, because a line break
// swallows it: "go home" is 2 + 1 + 4 = 7. Join follows the same rule, and the two must stay in
// step.
size_t LineWidth(const std::vector<Piece>& line) {
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) width += line[i].width + (i > 0 && line[i].spaceBefore ? 1 : 0);
    return width;
}

std::string Join(const std::vector<Piece>& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && line[i].spaceBefore) text += ' ';
        text += line[i].text;
    }
    return text;
}

// Greedy lines no wider than `width` (a longer piece stands alone).
std::vector<std::vector<Piece>> GreedyLines(const std::vector<Piece>& pieces, size_t width) {
    std::vector<std::vector<Piece>> lines;
    std::vector<Piece> line;
    size_t used = 0;
    for (const Piece& piece : pieces) {
        const size_t gap = line.empty() || !piece.spaceBefore ? 0 : 1;
        // The check for an empty line lets an overlong piece through, so no empty line is pushed
        // ahead of it. At width 7, "one two" fits exactly at 3 + 1 + 3, and "three" moves on.
        if (!line.empty() && used + gap + piece.width > width) {
            lines.push_back(std::move(line));
            // A moved-from vector has no promised contents, so it is cleared before being filled
            // again.
            line.clear();
            used = 0;
        }
        used += (line.empty() ? 0 : gap) + piece.width;
        line.push_back(piece);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

// Breaks text into at most maxLines lines, first greedily and then more evenly. "a big red dog" at
// 12 units first gives "a big red" and "dog"; widths from 6 are then tried, 6 needs three lines,
// and 7 gives "a big" and "red dog". Blank text returns no lines.
std::vector<std::string> WrapText(const std::string& text, size_t maxChars, size_t maxLines) {
    TD_ASSERT(maxChars > 0 && maxLines > 0, "a wrapped label needs room for one character on one line");
    const auto pieces = Pieces(text);
    if (pieces.empty()) return {};
    auto lines = GreedyLines(pieces, maxChars);
    if (lines.size() > 1 && lines.size() <= maxLines) {
        // Even out the lines: the narrowest width that still needs no more lines.
        const size_t count = lines.size();
        // Starts at the average line width, since much narrower lines could not hold the text in
        // the same count. If no smaller width keeps the count, the greedy result stands.
        for (size_t width = std::max<size_t>(1, LineWidth(pieces) / count); width < maxChars; ++width) {
            auto tried = GreedyLines(pieces, width);
            if (tried.size() == count) {
                lines = std::move(tried);
                break;
            }
        }
    }
    // Text beyond the limit is joined to the last permitted line instead of being cut, so that
    // line may be wider than maxChars. The moved pieces keep their spaceBefore flags, and Join
    // puts back the spaces lost at the breaks.
    while (lines.size() > maxLines) {
        auto& last = lines[maxLines - 1];
        last.insert(last.end(), lines[maxLines].begin(), lines[maxLines].end());
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(maxLines));
    }
    std::vector<std::string> joined;
    for (const auto& line : lines) joined.push_back(Join(line));
    return joined;
}

// Stores the targets without filling them. It must come before SetTerm, since Fill reads the first
// line's height.
void WrappedTermLabel::Bind(const Localization* localization, std::vector<Text*> lines, size_t maxCharsPerLine) {
    TD_ASSERT(!lines.empty(), "a wrapped label needs at least one line's Text");
    _localization = localization;
    _lines = std::move(lines);
    _maxChars = maxCharsPerLine;
}

void WrappedTermLabel::SetTerm(std::string term, std::string english) {
    _term = std::move(term);
    _text.reset();
    // With no English to fall back on, the term is bound even if it has no translation. Without a
    // localization, Fill gets the English text, or the term itself when that is empty.
    if (_localization && (english.empty() || _localization->HasTranslation(_term)))
        _text.emplace(*_localization, _term, [this](const std::string& text) { Fill(text); });
    else
        Fill(english.empty() ? _term : english);
}

void WrappedTermLabel::Fill(const std::string& text) {
    const auto wrapped = WrapText(text, _maxChars, _lines.size());
    // The lines in use sit centred on the label, one line height apart.
    const float lineHeight = UiRect(_lines[0]->GetNode()).sizeDelta.y;
    // Three lines of height 50 sit at -50, 0 and 50; two sit at -25 and 25. The count is made a
    // float before subtracting, as an empty result would wrap round in size_t.
    const float top = -(static_cast<float>(wrapped.size()) - 1) * lineHeight / 2;
    for (size_t i = 0; i < _lines.size(); ++i) {
        // Unused lines are blanked, otherwise the end of an earlier, longer text would stay on
        // screen.
        _lines[i]->text = i < wrapped.size() ? wrapped[i] : std::string();
        UiRect(_lines[i]->GetNode()).anchoredPosition = {0, top + static_cast<float>(i) * lineHeight};
    }
}

// Puts a space between lines even where the break fell between two Chinese characters, so the
// result can differ from the source text.
std::string WrappedTermLabel::ShownText() const {
    std::string all;
    for (const Text* line : _lines) {
        if (line->text.empty()) continue;
        if (!all.empty()) all += ' ';
        all += line->text;
    }
    return all;
}

void BackKeyRegistration::Set(bool registered) {
    // Repeated states are ignored, which keeps Register and UnRegister calls in pairs. Before a
    // service is attached nothing is recorded either, so the state has to be set again afterwards.
    if (!_service || registered == _registered) return;
    _registered = registered;
    if (registered) _service->Register(*_handler);
    else _service->UnRegister(*_handler);
}

void ClosablePopup::Bind(ViewManager& views, std::string viewName, IBackButtonService& backButtons, Button& close) {
    _views = &views;
    _viewName = std::move(viewName);
    _backKey.Attach(backButtons, *this);
    _close = close.onClick.Subscribe([this] { Close(); });
    // The popup may already be active when it is bound, so its present state is applied here. This
    // follows Attach because a registration without a service ignores Set.
    OnActiveChanged(GetNode().ActiveInHierarchy());
}

void ClosablePopup::Close() {
    // Reports the popup inactive before asking the views to hide it, so this step doesn't depend
    // on how or when Hide deactivates the node.
    OnActiveChanged(false);
    if (_views) _views->Hide(_viewName);
}

CardPopup BuildCardPopup(Node& parent, std::string name, const CardPopupStyle& style, Tweener& tweener,
                         const Localization* localization) {
    PopupFrameStyle frameStyle{style.panelSize, style.titleTerm, style.titleEnglish, style.closeOnCorner};
    // Rounder, with a deeper shade and a bigger title than the gate's card.
    frameStyle.cornerRadius = 44;
    frameStyle.shadeDrop = 12;
    // The title is centred, so room for the corner button is taken from both sides, with 20 to
    // spare.
    frameStyle.titleInset = 2 * PopupArt::CloseSize + 20;
    frameStyle.titleY = 66;
    frameStyle.titleFontSize = 48;
    frameStyle.closeInset = 26;
    const PopupFrame frame = BuildPopupFrame(parent, std::move(name), frameStyle, tweener, localization);
    // A missing title or close button is passed on as null.
    return {frame.root, frame.panel, frame.title, frame.close ? &frame.close->RequireComponent<Button>() : nullptr};
}

Button& BuildCardButton(Node& parent, std::string name, Vec2 topCentreOffset, const CardButtonStyle& style,
                        Tweener& tweener, const Localization* localization) {
    TD_ASSERT(style.size.x >= CardArt::MinTouch && style.size.y >= CardArt::MinTouch,
              "small hands and tired parents: make buttons at least CardArt::MinTouch pixels each way");
    Node& node = PlaceChild(parent, std::move(name), style.size, topCentreOffset);
    auto& button = node.AddComponent<Button>();
    const int w = static_cast<int>(style.size.x), h = static_cast<int>(style.size.y);
    // A radius of half the height turns the ends into half circles, giving a pill when the button
    // is wider than it is high.
    auto shape = PopupArt::RoundedRect(w, h, h / 2.0f);
    Node& face = CreateStretchedChild(node, "Face");
    Node& shade = CreateStretchedChild(face, "Shade");
    UiRect(shade).anchoredPosition = {0, 7};
    AddImage(shade, shape, PopupArt::Shade, false);
    Node& top = CreateStretchedChild(face, "Top");
    AddImage(top, shape, style.face, true);

    Node& label = CreateStretchedChild(top, "Label");
    auto& labelRect = UiRect(label);
    labelRect.sizeDelta = {-48, 0};
    if (style.icon) {
        const float iconSize = h * 0.56f;
        Node& icon = top.CreateChild("Icon");
        auto& iconRect = UiRect(icon);
        iconRect.anchorMin = iconRect.anchorMax = {0, 0.5f};
        iconRect.pivot = {0, 0.5f};
        iconRect.anchoredPosition = {h * 0.32f, 0};
        iconRect.sizeDelta = {iconSize, iconSize};
        AddImage(icon, style.icon, style.ink, false).preserveAspect = true;
        // For a height of 100 the icon spans 32 to 88. The label is 128 narrower than the button
        // and shifted right by 48, so it runs from 112 to 16 short of the right edge, clear of the
        // icon.
        labelRect.sizeDelta = {-(h * 0.32f + iconSize + 40), 0};
        labelRect.anchoredPosition = {(h * 0.32f + iconSize) / 2 + 4, 0};
    }
    auto& text = label.AddComponent<Text>();
    text.fontSize = style.fontSize;
    text.color = style.ink;
    label.AddComponent<LocalizedLabel>().Bind(localization, style.term, style.english);
    // The punch scales the face, which carries shade, top, icon and label together, while the
    // button's own node keeps its scale and place.
    node.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

}  // namespace td
