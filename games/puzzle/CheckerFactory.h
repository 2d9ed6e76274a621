#pragma once
// The correction rules of the four drag-and-drop games.
#include <memory>

#include "core/GameTypes.h"
#include "games/puzzle/DragAndDropModels.h"

namespace td {

class ICorrectionChecker {
public:
    virtual ~ICorrectionChecker() = default;
    virtual bool IsCorrect(const DropZoneModel& reachedDropZoneModel, const GameElementModelPtr& mainElementModel) const = 0;
};

class CheckerFactory {
public:
    // The zone's element is the main element itself.
    class ShadowChecker final : public ICorrectionChecker {
    public:
        bool IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const override;
    };
    class HalvesChecker final : public ICorrectionChecker {
    public:
        bool IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const override;
    };
    // Any zone still showing an element with the same food (any case) accepts the drop.
    class FeedChecker final : public ICorrectionChecker {
    public:
        bool IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const override;
    };
    class HousesChecker final : public ICorrectionChecker {
    public:
        bool IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const override;
    };

    virtual ~CheckerFactory() = default;
    // A new checker for every call.
    virtual std::unique_ptr<ICorrectionChecker> Create(GameType gameType) const;
};

}  // namespace td
