#pragma once
// The home button every game shares: a cream disc with a coral rim and a coral house. A button
// that asks for several taps shows a row of dots under it that fill as the taps come, so the
// rhythm reads without words.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"

namespace td {

namespace HomeButtonArt {
inline constexpr Color Rim{0.96f, 0.55f, 0.42f, 1};
inline constexpr Color House{0.93f, 0.42f, 0.36f, 1};
inline constexpr Color Face{1.0f, 0.97f, 0.9f, 1};
std::shared_ptr<Sprite> Disc();
std::shared_ptr<Sprite> Ring();  // an empty dot: a coral ring round a cream centre
}  // namespace HomeButtonArt

// The tap dots: Show(n) fills the first n.
class HomeTapDots final : public Component {
public:
    static constexpr float DotSize = 26;
    static constexpr float Gap = 12;
    static constexpr Color Filled = HomeButtonArt::House;

    void Init(std::vector<Image*> dots);
    void Show(size_t filled);
    size_t FilledCount() const { return _filled; }
    size_t Count() const { return _dots.size(); }

private:
    std::vector<Image*> _dots;
    size_t _filled = 0;
};

struct HomeButtonPlace {
    Vec2 anchor{0, 0};
    Vec2 pivot{0, 0};
    Vec2 offset{36, 36};
    float size = 128;
    size_t tapDots = 0;  // 0: a one-tap button, no dots
};

struct HomeButtonView {
    Node* node = nullptr;
    Button* button = nullptr;
    HomeTapDots* dots = nullptr;  // null without tap dots
};

HomeButtonView BuildHomeButton(Node& parent, std::string name, const HomeButtonPlace& place);

}  // namespace td
