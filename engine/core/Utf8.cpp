/*
 * Converts between UTF-8 bytes and code points and tests code points for CJK ranges. DecodeUtf8
 * checks lead and continuation bytes and substitutes what it cannot read, while HasCjk picks
 * candidate sequences by their lead byte and passes them through DecodeUtf8 to IsCjk. The
 * functions share no state, so they need no order of calls.
 */
#include "engine/core/Utf8.h"

namespace td {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The lead's marker bits are masked off and each further byte adds six bits: C3 A9 starts
        // as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
        bool ok = length > 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Moves on by one byte, not by the expected length, so a valid character right after a
            // broken lead is still read.
            ++i;
            continue;
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Four, six and six bits: U+4E2D becomes E4 B8 AD.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||   // radicals, punctuation, kana, ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // vertical forms
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // ideographs beyond the basic plane
}

bool HasCjk(std::string_view text) {
    // Every one of them takes three or four bytes: only those sequences need decoding. Drawn texts
    // ask this each frame, so nothing is allocated.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lowest CJK code point, U+2E80, is encoded with lead E2, so a smaller byte cannot
        // start one.
        if (lead < 0xE2) continue;
        const size_t length = lead >= 0xF0 ? 4 : 3;
        if (i + length > text.size()) return false;
        if (IsCjk(DecodeUtf8(text.substr(i, length)).front())) return true;
        // The loop's own ++i adds the last step.
        i += length - 1;
    }
    return false;
}

bool IsCjkClosing(char32_t c) {
    switch (c) {
    case U'，': case U'。': case U'！': case U'？': case U'：': case U'；': case U'、': case U'）': case U'」':
    case U'』': case U'》': case U'〉':
        return true;
    default:
        return false;
    }
}

}  // namespace td
