// Scene pieces: any bytes give a tree within the depth and node limits that builds into the scene,
// or nothing with a reason.
#include <algorithm>

#include "engine/assets/ScenePiece.h"
#include "fuzz/FuzzSupport.h"

namespace {

size_t CheckTree(const td::PieceNode& node, int depth) {
    TD_FUZZ_CHECK(depth <= td::ScenePiece::kMaxDepth, "pieces nest within the limit");
    TD_FUZZ_CHECK(!node.name.empty() && node.name.find('/') == std::string::npos, "names make paths");
    size_t count = 1;
    for (const auto& child : node.children) count += CheckTree(child, depth + 1);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    std::string error = "stale";
    const std::shared_ptr<ScenePiece> piece = ScenePiece::Parse(fuzz::Text(data, size), error);
    if (!piece) {
        TD_FUZZ_CHECK(!error.empty(), "a refused piece says why");
        return 0;
    }
    TD_FUZZ_CHECK(error.empty(), "an accepted piece has no reason");
    TD_FUZZ_CHECK(CheckTree(piece->Root(), 0) <= ScenePiece::kMaxNodes, "pieces stay within the node limit");
    std::vector<std::string> keys = piece->SpriteKeys();
    std::sort(keys.begin(), keys.end());
    TD_FUZZ_CHECK(std::adjacent_find(keys.begin(), keys.end()) == keys.end(), "each key once");

    // No sprite is loaded: every named one must be a warning, not a crash.
    fuzz::TakeLogCount();
    Node scene("Scene");
    piece->Instantiate(scene, {});
    TD_FUZZ_CHECK(scene.ChildCount() == 1, "the piece is built under its parent");
    TD_FUZZ_CHECK(fuzz::TakeLogCount().blank == 0, "no empty log lines");
    return 0;
}
