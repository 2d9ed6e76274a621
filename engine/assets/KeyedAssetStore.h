#pragma once
// The platform's keyed asset store for one asset type: the interface the engine's stores implement
// and the content loaders read through.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Observable.h"

namespace td {

// Completion must be reported on the frame thread; callers never rely on it arriving within the
// requesting call.
template <class T>
class IKeyedAssetStore {
public:
    virtual ~IKeyedAssetStore() = default;
    // done(nullptr) when the key is unknown. The returned subscription abandons the request.
    virtual Subscription LoadAsync(const std::string& key, std::function<void(std::shared_ptr<T>)> done) = 0;
    // Every asset filed under the key or label.
    virtual Subscription LoadAllAsync(const std::string& label,
                                      std::function<void(std::vector<std::shared_ptr<T>>)> done) = 0;
};

}  // namespace td
