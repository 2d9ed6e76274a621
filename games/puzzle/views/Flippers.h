#pragma once
// Mirroring of loaded zone pieces so their artwork faces the side of the screen its zone is on.
// A mirror is a local scale of (-1, 1): the canvas mirrors every image below the node in place.
#include <cstdint>
#include <string_view>

#include "engine/scene/Node.h"

namespace td {

enum class DropZoneSideType : std::int32_t { Left = 0, Right = 1 };

std::string_view ToString(DropZoneSideType side);

class ObjectFlipper final : public Component {
public:
    // currentSideType: the side the artwork faces when not mirrored.
    explicit ObjectFlipper(DropZoneSideType currentSideType = DropZoneSideType::Left)
        : _currentSideType(currentSideType) {}

    DropZoneSideType CurrentSideType() const { return _currentSideType; }
    // Unmirrored for its own side, mirrored for the other; a disabled flipper leaves the scale.
    void Flip(DropZoneSideType forSide);

private:
    DropZoneSideType _currentSideType;
};

class AllFlipper final : public Component {
public:
    // Every ObjectFlipper on this node and below, inactive ones included.
    void Flip(DropZoneSideType forSideType);
};

// Pieces are data, so their flippers are named nodes: "FlipLeft" (artwork drawn for a zone on the
// left) and "FlipRight" get an ObjectFlipper, and the piece's root an AllFlipper.
AllFlipper& AddPieceFlippers(Node& pieceRoot);

}  // namespace td
