#include "engagement/parents/ForMomsMessages.h"

#include "engine/core/Log.h"

namespace td {

int ForMomsMessages::Current() const {
    const int stored = _preferences.GetInt(CurrentKey, 1);
    if (stored >= 1 && stored <= Count) return stored;
    Log::Warning("ForMoms: stored message number {} is out of range, starting again at 1", stored);
    return 1;
}

std::string ForMomsMessages::TakeNext() {
    const int number = Current();
    _preferences.SetInt(CurrentKey, number + 1 > Count ? 1 : number + 1);
    // A parent's tap, rarely: worth a write, so an app killed in the background still continues.
    _preferences.Save();
    return Term(number);
}

}  // namespace td
