#pragma once
// The friendly hand that shows a child a move: it glides from point to point, pressing and
// lifting on the way, and never touches anything itself (it takes no press; the game below it
// only ever sees the child's own fingers).
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"

namespace td {

// Where the fingertip goes, in screen pixels: each step moves there over its seconds, pressed on
// the glass or lifted.
struct HintGesture {
    struct Step {
        Vec2 at;
        bool pressed = false;
        double seconds = 0;
    };
    std::vector<Step> steps;
    // Drawn faintly under the fingertip while it presses: the element a drag carries (none: nothing).
    std::shared_ptr<Sprite> carried;
    Vec2 carriedSize;  // screen pixels
    // Leaves dots where the fingertip pressed, so the way stays drawn while the hand goes on.
    bool trail = false;

    // Picks the element up at the route's start, carries it along the route and lets go at its end.
    static HintGesture Drag(const std::vector<Vec2>& route);
    // One tap on each point in turn.
    static HintGesture Taps(const std::vector<Vec2>& points);
    // Rubs back and forth across the rectangle's middle.
    static HintGesture Rub(const Rect& area);
    // Presses at the first point and draws along the rest.
    static HintGesture Trace(const std::vector<Vec2>& path);

    double Seconds() const;
    // The fingertip and whether it is down, `seconds` after the start.
    Vec2 At(double seconds) const;
    bool PressedAt(double seconds) const;
};

// A pointing hand drawn in code: warm skin, a dark outline, the fingertip at FingertipPivot.
std::shared_ptr<Sprite> HintHandSprite();

class HintHand final : public Component {
public:
    static constexpr Vec2 CanvasSize{136, 170};
    static constexpr float CarriedOpacity = 0.7f;
    static constexpr float TrailSpacing = 30;  // canvas pixels between dots
    static constexpr size_t MaxTrailDots = 40;
    static constexpr float Opacity = 0.9f;
    static constexpr float FadeSeconds = 0.25f;
    static constexpr float PressedScale = 0.86f;

    // Builds the hand (and its shadow) under a stretched UI node; it starts hidden.
    static HintHand& Build(Node& parent);

    // Starts the gesture from its first step; a running one is replaced.
    void Play(HintGesture gesture);
    // Fades out (at once when not animated).
    void Hide(bool animated = true);
    void Update(double dt);

    bool Visible() const { return GetNode().ActiveSelf(); }
    bool Playing() const { return _playing; }
    // The fingertip's place on screen and whether it is pressed, for checks.
    Vec2 FingertipOnScreen() const;
    bool Pressed() const { return _pressed; }
    // The faint copy of a dragged element under the fingertip; null while none shows.
    const Image* Carried() const;
    // The trail's dots on screen now, in the order they were laid.
    std::vector<Vec2> TrailOnScreen() const;
    const HintGesture& Gesture() const { return _gesture; }

private:
    void Place(Vec2 screen, bool pressed);
    void SetAlpha(float alpha);
    void LayTrail();

    Node* _hand = nullptr;
    Node* _shadow = nullptr;
    Node* _carried = nullptr;
    Node* _trail = nullptr;
    size_t _trailDots = 0;
    HintGesture _gesture;
    double _time = 0;
    bool _playing = false;
    bool _fading = false;
    bool _pressed = false;
    float _alpha = 0;
    Vec2 _tip;
};

}  // namespace td
