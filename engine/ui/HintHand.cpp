/*
 * Plays a timed list of fingertip steps as an animated hand on a UI canvas. The makers of
 * HintGesture turn points or a rectangle into steps, and At and PressedAt tell where the fingertip
 * is and whether it is down at a given time. Play restarts the clock; Update advances it, fades
 * the whole group and calls Place, which moves the hand, shadow, carried picture and trail to one
 * canvas position. Build has to come first, since the other methods use the nodes it creates.
 */
#include "engine/ui/HintHand.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ProceduralArt.h"

namespace td {

namespace {

constexpr int SpriteWidth = 160, SpriteHeight = 200;
constexpr Vec2 Fingertip{50, 7};  // texels from the top left
// The same point as a share of the sprite, 50 / 160 = 0.3125 and 7 / 200 = 0.035, so a node placed
// by this pivot has its fingertip on the given position.
constexpr Vec2 FingertipPivot{Fingertip.x / SpriteWidth, Fingertip.y / SpriteHeight};
constexpr Vec2 LiftedShadow{14, 18}, PressedShadow{5, 6};  // canvas pixels, down and right

// Leaves and arrives with zero speed: 0, 0.5 and 1 map to themselves, while 0.25 gives 0.0625 *
// 2.5 = 0.15625.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// The hand as one signed distance (negative inside): index finger up, the others folded, a thumb.
float HandDistance(float x, float y) {
    // Each part is a distance less a radius, and the minimum joins the parts into one shape. The
    // finger's top lies at 24 - 17 = 7, which is Fingertip.y, so the two must change together.
    float d = SegmentDistance(x, y, 50, 24, 50, 104) - 17;                          // index finger
    d = std::min(d, RoundedBoxDistance(x, y, 84, 138, 46, 40, 28));                 // palm
    d = std::min(d, SegmentDistance(x, y, 74, 100, 82, 104) - 15);                  // folded fingers
    d = std::min(d, SegmentDistance(x, y, 100, 104, 106, 108) - 14);
    d = std::min(d, SegmentDistance(x, y, 122, 112, 126, 118) - 12);
    d = std::min(d, SegmentDistance(x, y, 44, 140, 22, 112) - 13);                  // thumb
    return d;
}

// Pressed from the route's first point to its last over `seconds`, each leg by its share of the length.
void PressAlong(HintGesture& g, const std::vector<Vec2>& route, double seconds) {
    float length = 0;
    for (size_t i = 1; i < route.size(); ++i) length += (route[i] - route[i - 1]).Length();
    // The route must not be empty, as front() is taken unchecked; both makers that call this
    // return early for an empty one.
    g.steps.push_back({route.front(), false, 0.5});
    g.steps.push_back({route.front(), true, 0.25});
    for (size_t i = 1; i < route.size(); ++i) {
        // Legs of 30 and 10 over 1.5 seconds get 1.125 and 0.375. A route without length gives
        // each leg the full time instead of dividing by zero.
        const float part = length > 0 ? (route[i] - route[i - 1]).Length() / length : 1.0f;
        g.steps.push_back({route[i], true, seconds * part});
    }
    g.steps.push_back({route.back(), false, 0.3});
}

}  // namespace

HintGesture HintGesture::Drag(const std::vector<Vec2>& route) {
    HintGesture g;
    if (route.empty()) return g;
    PressAlong(g, route, 1.5);
    g.steps.push_back({route.back(), false, 0.5});
    return g;
}

HintGesture HintGesture::Taps(const std::vector<Vec2>& points) {
    HintGesture g;
    for (size_t i = 0; i < points.size(); ++i) {
        // The first approach is a rest, because At starts on the first step's own point; later
        // ones glide over from the previous tap.
        g.steps.push_back({points[i], false, i == 0 ? 0.5 : 0.7});
        g.steps.push_back({points[i], true, 0.18});
        g.steps.push_back({points[i], false, 0.25});
        g.steps.push_back({points[i], false, 0.35});
    }
    return g;
}

HintGesture HintGesture::Rub(const Rect& area) {
    const float y = area.y + area.h * 0.5f;
    // An area with x = 100 and w = 200 is rubbed between 160 and 240.
    const Vec2 left{area.x + area.w * 0.3f, y}, right{area.x + area.w * 0.7f, y};
    HintGesture g;
    g.steps = {{left, false, 0.5}, {left, true, 0.2}};
    // Three round trips end on the left again, where the finger lifts; the whole gesture lasts 0.7
    // + 6 * 0.45 + 0.3 = 3.7 seconds.
    for (int i = 0; i < 3; ++i) {
        g.steps.push_back({right, true, 0.45});
        g.steps.push_back({left, true, 0.45});
    }
    g.steps.push_back({left, false, 0.3});
    return g;
}

HintGesture HintGesture::Trace(const std::vector<Vec2>& path) {
    HintGesture g;
    if (path.empty()) return g;
    g.trail = true;
    PressAlong(g, path, 2.4);
    g.steps.push_back({path.back(), false, 0.4});
    return g;
}

double HintGesture::Seconds() const {
    double total = 0;
    for (auto& s : steps) total += s.seconds;
    return total;
}

Vec2 HintGesture::At(double seconds) const {
    if (steps.empty()) return {};
    Vec2 from = steps.front().at;
    size_t i = 0;
    while (i < steps.size()) {
        // Pressed moves in a row are one motion: eased at its ends only, not at every corner.
        auto moves = [this](size_t k, Vec2 prior) { return steps[k].pressed && !(steps[k].at == prior); };
        // Steps from i up to end form one run; a rest or a lifted move is a run of its own.
        size_t end = i + 1;
        if (moves(i, from))
            while (end < steps.size() && moves(end, steps[end - 1].at)) ++end;
        double total = 0;
        for (size_t k = i; k < end; ++k) total += steps[k].seconds;
        // Being strict, this also passes over a run of zero length, which would otherwise divide
        // by zero below.
        if (seconds < total) {
            // Eased time within the run, then spent leg by leg: with two legs of 1 second, 0.5
            // becomes Smooth(0.25) * 2 = 0.3125, about a third of the first leg.
            double t = Smooth(static_cast<float>(seconds / total)) * total;
            for (size_t k = i; k < end; ++k) {
                // Rounding can leave t at or past the end of the last leg, so that leg takes
                // whatever remains and its share is capped at 1.
                if (t < steps[k].seconds || k + 1 == end)
                    return Lerp(from, steps[k].at, static_cast<float>(std::min(1.0, t / steps[k].seconds)));
                t -= steps[k].seconds;
                from = steps[k].at;
            }
        }
        seconds -= total;
        from = steps[end - 1].at;
        i = end;
    }
    return steps.back().at;
}

// Uses the plain step times, which still agrees with At's easing because all legs of a joined run
// are pressed. Past the end the finger counts as lifted.
bool HintGesture::PressedAt(double seconds) const {
    for (auto& s : steps) {
        if (seconds < s.seconds) return s.pressed;
        seconds -= s.seconds;
    }
    return false;
}

std::shared_ptr<Sprite> HintHandSprite() {
    const Color skin{1.0f, 0.84f, 0.7f, 1}, outline{0.58f, 0.36f, 0.26f, 1}, nail{1.0f, 0.93f, 0.9f, 1};
    return DrawProceduralSprite(SpriteWidth, SpriteHeight, "hint_hand", [=](float x, float y) {
        float d = HandDistance(x, y);
        // Keeps the outline's colour at zero alpha, so filtering along the edge blends towards the
        // outline and not towards black.
        if (d > 0) return Color{outline.r, outline.g, outline.b, 0};
        if (d > -4.5f) return outline;
        // A pale nail near the fingertip.
        float nx = (x - 50) / 8, ny = (y - 25) / 10;
        if (nx * nx + ny * ny < 1) return nail;
        return skin;
    });
}

namespace {
// The hand's outline blurred: dark at its middle, gone a few texels out.
std::shared_ptr<Sprite> HintShadowSprite() {
    return DrawProceduralSprite(SpriteWidth, SpriteHeight, "hint_hand_shadow", [](float x, float y) {
        const float d = HandDistance(x, y);
        // Half dark on the hand's edge, full from 7 texels inside and gone 7 texels outside.
        return Color{0.1f, 0.12f, 0.2f, std::clamp(0.5f - d / 14, 0.0f, 1.0f)};
    });
}
}  // namespace

HintHand& HintHand::Build(Node& parent) {
    auto& root = CreateStretchedChild(parent, "HintHand");
    // One group on the root fades all the parts together.
    auto& group = root.AddComponent<CanvasGroup>();
    group.interactable = false;
    group.blocksRaycasts = false;
    auto& hand = root.AddComponent<HintHand>();
    auto part = [&](const char* name, std::shared_ptr<Sprite> sprite, Color color, Vec2 pivot) -> Node& {
        auto& node = root.CreateChild(name);
        auto& rt = UiRect(node);
        // Both anchors on one point make anchoredPosition an offset from the parent's origin and
        // sizeDelta the plain size, as Place expects.
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = pivot;
        rt.sizeDelta = CanvasSize;
        AddImage(node, sprite, color, false);
        return node;
    };
    hand._trail = &CreateStretchedChild(root, "Trail");
    hand._carried = &part("Carried", nullptr, Color::White().WithAlpha(CarriedOpacity), {0.5f, 0.5f});
    hand._carried->RequireComponent<Image>().preserveAspect = true;
    hand._carried->SetActive(false);
    hand._shadow = &part("Shadow", HintShadowSprite(), Color::White().WithAlpha(0.45f), FingertipPivot);
    hand._hand = &part("Hand", HintHandSprite(), Color::White(), FingertipPivot);
    root.SetActive(false);
    return hand;
}

void HintHand::Play(HintGesture gesture) {
    _gesture = std::move(gesture);
    _time = 0;
    _playing = !_gesture.steps.empty();
    _fading = false;
    if (!_playing) return Hide(false);
    GetNode().SetActive(true);
    SetAlpha(0);
    // Old dots are hidden rather than destroyed, so LayTrail can use them again.
    for (auto& dot : _trail->Children()) dot->SetActive(false);
    _trailDots = 0;
    Place(_gesture.At(0), false);
}

void HintHand::Hide(bool animated) {
    // Drops at once even when a fade follows, so Playing turns false before Visible does.
    _playing = false;
    if (!animated || _alpha <= 0) {
        _fading = false;
        SetAlpha(0);
        GetNode().SetActive(false);
        return;
    }
    _fading = true;
}

void HintHand::Update(double dt) {
    if (!GetNode().ActiveSelf()) return;
    // The share of a full fade in this frame: 0.05 seconds gives 0.2.
    const float step = static_cast<float>(dt) / FadeSeconds;
    if (_fading) {
        SetAlpha(_alpha - step);
        if (_alpha <= 0) Hide(false);
        return;
    }
    if (!_playing) return;
    _time += dt;
    SetAlpha(std::min(1.0f, _alpha + step));
    Place(_gesture.At(_time), _gesture.PressedAt(_time));
    // Checked after Place, so the gesture's final position is shown before the fade begins.
    if (_time >= _gesture.Seconds()) Hide();
}

Vec2 HintHand::FingertipOnScreen() const {
    auto* canvas = CanvasOf(GetNode());
    return canvas ? canvas->CanvasToScreen(_tip) : _tip;
}

std::vector<Vec2> HintHand::TrailOnScreen() const {
    std::vector<Vec2> dots;
    auto* canvas = CanvasOf(GetNode());
    for (size_t i = 0; i < _trailDots; ++i) {
        const Vec2 at = UiRect(_trail->Child(i)).anchoredPosition;
        dots.push_back(canvas ? canvas->CanvasToScreen(at) : at);
    }
    return dots;
}

void HintHand::LayTrail() {
    // At most one dot is laid per call, so a fast move leaves gaps wider than TrailSpacing.
    if (_trailDots > 0 && (UiRect(_trail->Child(_trailDots - 1)).anchoredPosition - _tip).Length() < TrailSpacing) return;
    if (_trailDots >= MaxTrailDots) return;
    // _trailDots counts the dots in use and ChildCount those ever made, so a new one is created
    // only when no hidden one is left.
    if (_trailDots == _trail->ChildCount()) {
        auto& dot = _trail->CreateChild("Dot");
        auto& rt = UiRect(dot);
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.sizeDelta = {20, 20};
        AddImage(dot, DiscSprite(), {1.0f, 0.74f, 0.32f, 0.9f}, false);  // warm: reads on water and on grass
    }
    Node& dot = _trail->Child(_trailDots++);
    UiRect(dot).anchoredPosition = _tip;
    dot.SetActive(true);
}

const Image* HintHand::Carried() const { return _carried->ActiveSelf() ? _carried->GetComponent<Image>() : nullptr; }

void HintHand::Place(Vec2 screen, bool pressed) {
    auto* canvas = CanvasOf(GetNode());
    _tip = canvas ? canvas->ScreenToCanvas(screen) : screen;
    const bool carrying = pressed && _gesture.carried;
    _carried->SetActive(carrying);
    if (carrying) {
        auto& image = _carried->RequireComponent<Image>();
        image.sprite = _gesture.carried;
        auto& rt = UiRect(*_carried);
        rt.anchoredPosition = _tip;
        rt.sizeDelta = canvas ? canvas->ScreenToCanvas(_gesture.carriedSize) : _gesture.carriedSize;
    }
    _pressed = pressed;
    if (pressed && _gesture.trail) LayTrail();
    const float scale = pressed ? PressedScale : 1.0f;
    UiRect(*_hand).anchoredPosition = _tip;
    _hand->SetLocalScale({scale, scale});
    UiRect(*_shadow).anchoredPosition = _tip + (pressed ? PressedShadow : LiftedShadow);
    _shadow->SetLocalScale({scale, scale});
}

void HintHand::SetAlpha(float alpha) {
    // _alpha holds the fade from 0 to 1 and only the group gets it scaled by Opacity, so the steps
    // and tests in Update do not depend on Opacity.
    _alpha = std::clamp(alpha, 0.0f, 1.0f);
    GetNode().RequireComponent<CanvasGroup>().alpha = _alpha * Opacity;
}

}  // namespace td
