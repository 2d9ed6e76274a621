#pragma once
// The element sets of the catalog by name, for code that offers or checks a particular one.
namespace td::ElementSets {
inline constexpr const char* Farm = "element_set_1";
inline constexpr const char* Africa = "element_set_2";
inline constexpr const char* Dinosaurs = "element_set_3";
inline constexpr const char* Digits = "element_set_4";
inline constexpr const char* Shapes = "element_set_5";
}  // namespace td::ElementSets
