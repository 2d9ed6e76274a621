/*
 * Tags the named nodes of a loaded piece with the side their artwork faces, then mirrors them to
 * suit the zone's side. AddPieceFlippers has to run before Flip, which reaches only nodes that
 * already carry an ObjectFlipper.
 */
#include "games/puzzle/views/Flippers.h"

namespace td {

std::string_view ToString(DropZoneSideType side) { return side == DropZoneSideType::Left ? "Left" : "Right"; }

void ObjectFlipper::Flip(DropZoneSideType forSide) {
    if (!enabled) return;
    // Replaces the whole local scale, so any other scale set on this node is lost.
    GetNode().SetLocalScale(forSide == _currentSideType ? Vec2{1, 1} : Vec2{-1, 1});
}

void AllFlipper::Flip(DropZoneSideType forSideType) {
    for (auto* flipper : GetNode().GetComponentsInChildren<ObjectFlipper>()) flipper->Flip(forSideType);
}

AllFlipper& AddPieceFlippers(Node& pieceRoot) {
    pieceRoot.Visit([](Node& node) {
        // A node that already has a flipper keeps it, so calling this twice on a piece adds
        // nothing.
        if (node.GetComponent<ObjectFlipper>()) return;
        if (node.Name() == "FlipLeft") node.AddComponent<ObjectFlipper>(DropZoneSideType::Left);
        else if (node.Name() == "FlipRight") node.AddComponent<ObjectFlipper>(DropZoneSideType::Right);
    });
    auto* all = pieceRoot.GetComponent<AllFlipper>();
    return all ? *all : pieceRoot.AddComponent<AllFlipper>();
}

}  // namespace td
