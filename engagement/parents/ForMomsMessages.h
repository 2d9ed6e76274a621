#pragma once
// The parents' corner's 22 messages, taken in turn across the whole life of the installation: the
// number of the next one is kept in the preferences, so each opening continues where the last
// left off, from run to run.
#include <string>

#include "engine/core/Preferences.h"

namespace td {

class ForMomsMessages {
public:
    static constexpr const char* CurrentKey = "tumbledew.formoms.current";
    static constexpr int Count = 22;

    // preferences must outlive the messages.
    explicit ForMomsMessages(IPreferences& preferences) : _preferences(preferences) {}

    // The number of the message TakeNext will give, 1 to Count. A stored value out of range (an old
    // or edited file) counts as 1.
    int Current() const;
    // The next message's term ("complement_<n>"); stores the number after it (saved at once).
    std::string TakeNext();

    static std::string Term(int number) { return "complement_" + std::to_string(number); }

private:
    IPreferences& _preferences;
};

}  // namespace td
