#pragma once
// The shared models behind the one draggable element and the four drop zones of the board.
#include <memory>
#include <string>
#include <vector>

#include "content/GameElements.h"
#include "core/GameTypes.h"
#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"

namespace td {

class DropZoneModel {
public:
    enum class DropZoneMode : std::int32_t { Hidden = 0, Shown = 1, Solved = 2 };

    DropZoneModel();

    ObservableValue<GameElementModelPtr> GameEllement;
    ObservableValue<DropZoneMode> Mode{DropZoneMode::Hidden};
    HalfElementActiveSide HalfSide = HalfElementActiveSide::Left;  // plain field: read when laid out
    ReadOnlyObservable<std::string> Id() const { return _id; }

private:
    ObservableValue<std::string> _id;
};

std::string_view ToString(DropZoneModel::DropZoneMode mode);

using DropZoneModelPtr = std::shared_ptr<DropZoneModel>;

// A random GUID in its 8-4-4-4-12 text form.
std::string NewGuidText();

struct ReachedArgs {
    explicit ReachedArgs(DropZoneModelPtr zone) : DropZoneReached(std::move(zone)) {}
    DropZoneModelPtr DropZoneReached;
};

class DraggableElementModel {
public:
    DraggableElementModel();
    DraggableElementModel(const DraggableElementModel&) = delete;
    DraggableElementModel& operator=(const DraggableElementModel&) = delete;

    ObservableValue<GameElementModelPtr> GameEllement;
    ObservableValue<bool> Dragged{false};
    Command<std::string> ShowCommand;  // show with the picture of this key
    Command<> HideCommand;             // hide and go back to the start point
    Command<> SetReady;                // accept the next zone touched

    // True after each SetReady, false after each Reached; false before either.
    ReadOnlyObservable<bool> IsReady() const { return _isReady; }
    Observable<ReachedArgs> ReachedObservable() const { return _reached.AsObservable(); }

    void Reached(const DropZoneModelPtr& dropZoneModel);

private:
    Subject<ReachedArgs> _reached;
    ReadOnlyObservable<bool> _isReady;
};

// Every zone model ever made, in order; nothing is removed.
class IDropZoneCache {
public:
    virtual ~IDropZoneCache() = default;
    virtual void Add(DropZoneModelPtr dropZoneModel) = 0;
    virtual const std::vector<DropZoneModelPtr>& All() const = 0;
};

class DropZoneCache final : public IDropZoneCache {
public:
    void Add(DropZoneModelPtr dropZoneModel) override { _all.push_back(std::move(dropZoneModel)); }
    const std::vector<DropZoneModelPtr>& All() const override { return _all; }

private:
    std::vector<DropZoneModelPtr> _all;
};

class DropZoneModelFactory {
public:
    explicit DropZoneModelFactory(IDropZoneCache& cache) : _cache(cache) {}
    DropZoneModelPtr Create();

private:
    IDropZoneCache& _cache;
};

}  // namespace td
