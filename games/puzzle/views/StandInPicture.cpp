/*
 * Gives a rounded card to each SpriteRenderer and Image under a node that has no sprite, and
 * counts them. Colours are left alone, so a caller that wants StandInColor must set it.
 */
#include "games/puzzle/views/StandInPicture.h"

#include "engine/scene/ProceduralArt.h"
#include "engine/scene/Ui.h"

namespace td {

std::shared_ptr<Sprite> StandInPicture() { return RoundedCardSprite(); }

int FillMissingPictures(Node& root) {
    int filled = 0;
    for (SpriteRenderer* renderer : root.GetComponentsInChildren<SpriteRenderer>())
        if (!renderer->sprite) {
            renderer->sprite = StandInPicture();
            ++filled;
        }
    for (Image* image : root.GetComponentsInChildren<Image>())
        if (!image->sprite) {
            image->sprite = StandInPicture();
            ++filled;
        }
    return filled;
}

}  // namespace td
