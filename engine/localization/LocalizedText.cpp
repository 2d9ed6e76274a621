#include "engine/localization/LocalizedText.h"

#include "engine/core/Errors.h"

namespace td {

LocalizedText::LocalizedText(const Localization& localization, std::string term, Setter setter)
    : _state(std::make_shared<State>(State{&localization, std::move(term), std::move(setter)})) {
    TD_ASSERT(_state->setter, "give LocalizedText a setter that writes the text into the label");
    // The current value arrives at once, so this also sets the first text.
    _binding = localization.CurrentLanguage().Subscribe([state = _state](const std::string&) { state->Apply(); });
}

void LocalizedText::SetTerm(std::string term) {
    if (term == _state->term) return;
    _state->term = std::move(term);
    _state->Apply();
}

}  // namespace td
