#include "engine/scene/TextFit.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";  // U+2026

// A word, or one Chinese character; spaceBefore: joined to the one before by a space.
struct Piece {
    std::string text;
    bool spaceBefore = false;
};

size_t CodePointEnd(std::string_view text, size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

char32_t CodePointAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    const char32_t first = byte(at);
    if (first < 0x80) return first;
    const size_t end = CodePointEnd(text, at);
    char32_t value = first & (first >= 0xF0 ? 0x07 : first >= 0xE0 ? 0x0F : 0x1F);
    for (size_t i = at + 1; i < end; ++i) value = (value << 6) | (byte(i) & 0x3F);
    return value;
}

// Chinese breaks between any two characters; its punctuation and full-width forms too.
bool BreaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::vector<Piece> Pieces(std::string_view text) {
    std::vector<Piece> pieces;
    bool space = false, open = false;  // open: the last piece may grow
    for (size_t at = 0; at < text.size();) {
        const size_t end = CodePointEnd(text, at);
        const char32_t c = CodePointAt(text, at);
        if (c == ' ' || c == '\n' || c == '\t') {
            space = !pieces.empty();
            open = false;
        } else if (BreaksAround(c)) {
            pieces.push_back({std::string(text.substr(at, end - at)), space});
            space = open = false;
        } else if (open) {
            pieces.back().text.append(text.substr(at, end - at));
        } else {
            pieces.push_back({std::string(text.substr(at, end - at)), space});
            space = false;
            open = true;
        }
        at = end;
    }
    return pieces;
}

std::string Join(const std::vector<Piece>& pieces, size_t from, size_t to) {
    std::string line;
    for (size_t i = from; i < to; ++i) {
        if (i > from && pieces[i].spaceBefore) line += ' ';
        line += pieces[i].text;
    }
    return line;
}

class Fitter {
public:
    Fitter(std::string_view text, Vec2 box, const MeasureLine& measure)
        : _pieces(Pieces(text)), _box(box), _measure(measure) {}

    bool Empty() const { return _pieces.empty(); }
    bool Breakable() const { return _pieces.size() > 1; }
    std::string Whole() const { return Join(_pieces, 0, _pieces.size()); }
    float Width(std::string_view line, float size) const { return _measure(line, size).x; }
    // How many lines of this size the box's height takes (at least one).
    int LinesTall(float size) const { return std::max(1, static_cast<int>(std::floor(_box.y / (size * FitLinePitch)))); }

    // Greedy lines no wider than width where the words allow (a word wider than it stands alone),
    // as ranges of pieces.
    std::vector<std::pair<size_t, size_t>> Ranges(float width, float size) const {
        std::vector<std::pair<size_t, size_t>> ranges;
        for (size_t from = 0; from < _pieces.size();) {
            size_t to = from + 1;
            while (to < _pieces.size() && Width(Join(_pieces, from, to + 1), size) <= width) ++to;
            ranges.emplace_back(from, to);
            from = to;
        }
        return ranges;
    }
    std::vector<std::string> Lines(float width, float size) const { return Strings(Ranges(width, size)); }
    std::vector<std::string> Strings(const std::vector<std::pair<size_t, size_t>>& ranges) const {
        std::vector<std::string> lines;
        for (auto [from, to] : ranges) lines.push_back(Join(_pieces, from, to));
        return lines;
    }

    bool AllFit(const std::vector<std::string>& lines, float size) const {
        return std::all_of(lines.begin(), lines.end(), [&](const std::string& l) { return Width(l, size) <= _box.x; });
    }

    // The same number of lines, each as even as the words allow: the narrowest width that needs no more.
    std::vector<std::string> Balanced(std::vector<std::string> lines, float size) const {
        float narrow = 1, wide = _box.x;
        while (wide - narrow > 1) {
            const float mid = std::floor((narrow + wide) / 2);
            auto tried = Lines(mid, size);
            if (tried.size() <= lines.size() && AllFit(tried, size)) {
                wide = mid;
                lines = std::move(tried);
            } else {
                narrow = mid;
            }
        }
        return lines;
    }

    std::string Cut(std::string line, float size) const {
        while (!line.empty()) {
            if (Width(std::string(line) + std::string(Ellipsis), size) <= _box.x) break;
            size_t last = line.size() - 1;
            while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
            line.erase(last);
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        return line + std::string(Ellipsis);
    }

private:
    std::vector<Piece> _pieces;
    Vec2 _box;
    const MeasureLine& _measure;
};

}  // namespace

FittedText FitText(std::string_view text, Vec2 box, float fontSize, float minFontSize, int maxLines,
                   const MeasureLine& measure) {
    const float top = std::max(1.0f, std::floor(fontSize + 1e-3f));
    const float bottom =
        minFontSize > 0 && minFontSize < top ? std::max(1.0f, std::ceil(minFontSize - 1e-3f)) : top;
    Fitter fit(text, box, measure);
    if (fit.Empty()) return {top, {}, false};

    // One line, as large as it goes: widths grow with the size, so the first guess is the ratio.
    const std::string whole = fit.Whole();
    for (float size = top; size >= bottom;) {
        const float width = fit.Width(whole, size);
        if (width <= box.x && size * FitLinePitch <= box.y) return {size, {whole}, false};
        const float guess = width > box.x ? std::floor(size * box.x / width) : size - 1;
        size = std::min(size - 1, std::max(guess, bottom));
        if (size * FitLinePitch > box.y) size = std::min(size, std::floor(box.y / FitLinePitch));
    }
    if (maxLines > 1 && fit.Breakable()) {
        for (float size = top; size >= bottom; --size) {
            const int allowed = std::min(maxLines, fit.LinesTall(size));
            if (allowed < 2) continue;
            auto lines = fit.Lines(box.x, size);
            if (static_cast<int>(lines.size()) <= allowed && fit.AllFit(lines, size))
                return {size, fit.Balanced(std::move(lines), size), false};
        }
    }

    // Nothing fits whole at the floor: as many lines as the box takes, the last one cut.
    const int allowed = std::min(std::max(1, maxLines), fit.LinesTall(bottom));
    auto ranges = fit.Ranges(box.x, bottom);
    if (static_cast<int>(ranges.size()) > allowed) {
        const size_t end = ranges.back().second;
        ranges.resize(static_cast<size_t>(allowed));
        ranges.back().second = end;  // too wide now, so cut below
    }
    auto lines = fit.Strings(ranges);
    bool cut = false;
    for (auto& line : lines)
        if (fit.Width(line, bottom) > box.x) {
            line = fit.Cut(std::move(line), bottom);
            cut = true;
        }
    return {bottom, std::move(lines), cut};
}

}  // namespace td
