/*
 * Supplies the behaviour of the drop-zone and draggable models: random ids, readiness derived from
 * events, and zones registered as they are made.
 */
#include "games/puzzle/DragAndDropModels.h"

#include <fmt/format.h>

#include <random>

namespace td {

std::string NewGuidText() {
    static std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> pick;
    std::uint64_t hi = pick(engine), lo = pick(engine);
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 1
    // The high word gives the groups of 8, 4 and 4 digits, the low word those of 4 and 12. The
    // fixed bits make the third group start with 4 and the fourth with 8, 9, a or b.
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF, lo >> 48,
                       lo & 0xFFFFFFFFFFFFULL);
}

DropZoneModel::DropZoneModel() : _id(NewGuidText()) {}

std::string_view ToString(DropZoneModel::DropZoneMode mode) {
    switch (mode) {
        case DropZoneModel::DropZoneMode::Hidden: return "Hidden";
        case DropZoneModel::DropZoneMode::Shown: return "Shown";
        case DropZoneModel::DropZoneMode::Solved: return "Solved";
    }
    return "?";
}

DraggableElementModel::DraggableElementModel() {
    // Readiness is derived from the merged events, so the latest one wins and nothing has to reset
    // a flag by hand.
    _isReady = ReadOnlyObservable<bool>::FromStream(
        Merge(SetReady.AsObservable().Select([](const Unit&) { return true; }),
              _reached.AsObservable().Select([](const ReachedArgs&) { return false; })),
        false);
}

void DraggableElementModel::Reached(const DropZoneModelPtr& dropZoneModel) { _reached.OnNext(ReachedArgs(dropZoneModel)); }

DropZoneModelPtr DropZoneModelFactory::Create() {
    auto model = std::make_shared<DropZoneModel>();
    // The cache shares ownership, so a zone lives on after the caller lets go of it.
    _cache.Add(model);
    return model;
}

}  // namespace td
