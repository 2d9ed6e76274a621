#pragma once
// One card of a memory board, shared by the round (which judges it) and its card view (which turns it).
#include <memory>
#include <string>

#include "engine/core/ObservableValue.h"

namespace td {

class Card final {
public:
    explicit Card(std::string id) : _id(std::move(id)) {}
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Catalog element id of the picture; both cards of a pair carry the same one.
    const std::string& ID() const { return _id; }

    // When false, the view turns the card without its turn sound.
    bool IsAudioEnabled = true;
    ObservableValue<bool> IsOpened{false};
    ObservableValue<bool> IsFound{false};
    // Set by the card view once the picture is in place.
    ObservableValue<bool> IsContentLoaded{false};

private:
    std::string _id;
};

using CardPtr = std::shared_ptr<Card>;

}  // namespace td
