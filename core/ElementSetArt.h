#pragma once
// The picture that stands for each element set on a menu card, shared by the games that offer sets.
#include <string_view>

#include "core/GameModule.h"

namespace td {

// Empty for a set without a card picture.
MenuCardArt ElementSetArt(std::string_view setId);

}  // namespace td
