#pragma once
// The built-in catalog: 56 elements in five sets. Each access builds new records and delivers
// them at once to the subscriber, then completes.
#include <vector>

#include "content/GameElements.h"
#include "engine/core/Observable.h"

namespace td {

class IGameElementProvider {
public:
    virtual ~IGameElementProvider() = default;
    virtual Observable<std::vector<GameElementDto>> AllElementsObservable() const = 0;
};

class IGameElementSetProvider {
public:
    virtual ~IGameElementSetProvider() = default;
    virtual Observable<std::vector<GameElementSetDto>> SetsObservable() const = 0;
};

class GameElementProviderMock final : public IGameElementProvider {
public:
    Observable<std::vector<GameElementDto>> AllElementsObservable() const override;
    static std::vector<GameElementDto> BuildCatalog();
};

class GameElementSetProviderMock final : public IGameElementSetProvider {
public:
    Observable<std::vector<GameElementSetDto>> SetsObservable() const override;
    static std::vector<GameElementSetDto> BuildSets();
};

}  // namespace td
