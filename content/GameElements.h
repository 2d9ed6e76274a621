#pragma once
// Catalog records (plain data from the providers) and the models the games work with.
// Element models are compared by identity, never by id: a fresh model is made for each element
// at every round start, so identities never carry over from one round to the next.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct GameResourceDtoBase {
    std::string Id;
    std::optional<std::string> LocalizationTermId;  // not filled by the built-in catalog
};

struct GameElementDto : GameResourceDtoBase {
    std::string FoodId;
    std::string HouseId;
    std::string AssetBundleName;
    std::string LeftId;
    std::string RightId;
    std::string LargeId;  // the picture at twice the size, for a screen it fills; empty: none
};

struct GameElementSetDto : GameResourceDtoBase {
    std::vector<std::string> ElementIds;
};

class ResourceModelBase {
public:
    const std::string& Id() const { return _id; }
    const std::optional<std::string>& LocalizationTermId() const { return _localizationTermId; }

protected:
    ResourceModelBase(std::string id, std::optional<std::string> termId)
        : _id(std::move(id)), _localizationTermId(std::move(termId)) {}

private:
    std::string _id;
    std::optional<std::string> _localizationTermId;
};

class GameElementModel : public ResourceModelBase {
public:
    explicit GameElementModel(const GameElementDto& dto)
        : ResourceModelBase(dto.Id, dto.LocalizationTermId),
          _foodId(dto.FoodId),
          _houseId(dto.HouseId),
          _assetBundleName(dto.AssetBundleName),
          _leftId(dto.LeftId),
          _rightId(dto.RightId),
          _largeId(dto.LargeId) {}

    const std::string& FoodId() const { return _foodId; }
    const std::string& HouseId() const { return _houseId; }
    const std::string& AssetBundleName() const { return _assetBundleName; }
    const std::string& LeftId() const { return _leftId; }
    const std::string& RightId() const { return _rightId; }
    const std::string& LargeId() const { return _largeId; }

private:
    std::string _foodId;
    std::string _houseId;
    std::string _assetBundleName;
    std::string _leftId;
    std::string _rightId;
    std::string _largeId;
};

using GameElementModelPtr = std::shared_ptr<const GameElementModel>;

class GameElementSetModel : public ResourceModelBase {
public:
    explicit GameElementSetModel(std::string setId) : ResourceModelBase(std::move(setId), std::nullopt) {}
    // Declared for the record but never filled: rounds build their own element models.
    std::vector<GameElementModelPtr> Elements;
};

using GameElementSetModelPtr = std::shared_ptr<const GameElementSetModel>;

// Names of an element's scene pieces.
namespace GameElementExtensions {
inline std::string GetFoodPrefabAssetName(const GameElementModel& element) { return element.Id() + "_fp"; }
inline std::string GetHousePrefabAssetName(const GameElementModel& element) { return element.Id() + "_hp"; }
inline std::string GetHalfPrefabAssetName(const GameElementModel& element) { return element.Id() + "_halfp"; }
}  // namespace GameElementExtensions

}  // namespace td
