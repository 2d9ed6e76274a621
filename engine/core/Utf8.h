#pragma once
// Reading UTF-8 text a code point at a time, for line breaking and the choice of font.
#include <string>
#include <string_view>

namespace td {

// Broken or cut-off sequences read as U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(char32_t c);

// Chinese and Japanese characters, their punctuation and full-width forms: written without spaces,
// a line may break between any two, and Andika has none of them.
bool IsCjk(char32_t c);
bool HasCjk(std::string_view text);
// Full-width punctuation that closes a phrase ("，", "。", "！"): never the first on a line.
bool IsCjkClosing(char32_t c);

}  // namespace td
