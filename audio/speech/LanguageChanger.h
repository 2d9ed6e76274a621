#pragma once
// A development aid: each CycleLanguage (the L key in development builds) makes the next enabled
// language current. The first call selects the first language, which may already be current.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/localization/Localization.h"

namespace td {

class LanguageChanger {
public:
    static constexpr char Key = 'L';

    // Takes the enabled languages as they are now.
    explicit LanguageChanger(Localization& localization);

    void CycleLanguage();

private:
    Localization& _localization;
    std::vector<std::string> _languages;
    std::size_t _position = 0;
};

}  // namespace td
