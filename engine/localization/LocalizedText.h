#pragma once
// Keeps one label's text in the current language: sets it at once and again on every language
// change, until the object is destroyed. Platform-free; the setter writes into whatever shows it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Subscription.h"
#include "engine/localization/Localization.h"

namespace td {

class LocalizedText {
public:
    using Setter = std::function<void(const std::string&)>;

    // `localization` must outlive this object or stop changing language before it goes.
    LocalizedText(const Localization& localization, std::string term, Setter setter);
    LocalizedText(LocalizedText&&) = default;
    LocalizedText& operator=(LocalizedText&&) = default;

    // Shows another term on the same label.
    void SetTerm(std::string term);
    const std::string& Term() const { return _state->term; }

private:
    struct State {
        const Localization* localization;
        std::string term;
        Setter setter;
        void Apply() const { setter(localization->Translate(term)); }
    };

    std::shared_ptr<State> _state;
    Subscription _binding;
};

}  // namespace td
