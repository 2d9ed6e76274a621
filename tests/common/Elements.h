#pragma once
#include <memory>
#include <string>

#include "content/GameElements.h"

namespace td::testing {

// A fresh element model: a new identity every call, even for the same id.
inline GameElementModelPtr MakeElement(std::string id, std::string food = "", std::string house = "") {
    GameElementDto dto;
    dto.Id = std::move(id);
    dto.FoodId = std::move(food);
    dto.HouseId = std::move(house);
    return std::make_shared<GameElementModel>(dto);
}

}  // namespace td::testing
