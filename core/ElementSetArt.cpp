/*
 * Maps a set id to fixed card art: two pictures side by side for the animal sets, three tinted
 * ones for digits and shapes.
 */
#include "core/ElementSetArt.h"

#include "content/ElementSets.h"

namespace td {

MenuCardArt ElementSetArt(std::string_view setId) {
    using namespace ElementSets;
    // Boxes are x, y, width, height: left ends at 0.51 and right starts at 0.49, so the two
    // overlap slightly.
    const Rect left{0.03f, 0.14f, 0.48f, 0.72f}, right{0.49f, 0.14f, 0.48f, 0.72f};
    // Three columns with gaps of 0.01: 0.04 to 0.34, 0.35 to 0.65, 0.66 to 0.96.
    const Rect first{0.04f, 0.2f, 0.3f, 0.6f}, second{0.35f, 0.2f, 0.3f, 0.6f}, third{0.66f, 0.2f, 0.3f, 0.6f};
    if (setId == Farm) return {{{"farm_4", left}, {"farm_7", right}}};        // cow, pig
    if (setId == Africa) return {{{"africa_1", left}, {"africa_7", right}}};  // lion, giraffe
    if (setId == Dinosaurs) return {{{"d2", left}, {"d1", right}}};           // T-rex, long-neck
    if (setId == Digits)  // drawn white; tinted like a rainbow
        return {{{"digit_1", first, {0.93f, 0.27f, 0.3f, 1}},
                 {"digit_2", second, {0.98f, 0.62f, 0.1f, 1}},
                 {"digit_3", third, {0.26f, 0.72f, 0.36f, 1}}}};
    if (setId == Shapes)
        return {{{"shape_1", first, {0.3f, 0.55f, 0.95f, 1}},
                 {"shape_4", second, {0.98f, 0.78f, 0.12f, 1}},
                 {"shape_5", third, {0.94f, 0.38f, 0.6f, 1}}}};
    return {};
}

}  // namespace td
