/*
 * Turns the play record into a weekly bar chart built from UI nodes in code. BuildWeekChartPopup
 * makes the frame, binds the presenter to its panel and registers the popup; when the panel
 * becomes active, Refresh summarises the sessions and hands the result to Show. Show detaches the
 * plot, legend, favourites and today line of the previous pass before building new ones, which is
 * why the presenter keeps pointers to them. Bind must come before Refresh or Show, since both use
 * the pointers it stores without checking them.
 */
#include "engagement/playtime/views/WeekChart.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/scene/ProceduralArt.h"
#include "engine/ui/PopupKit.h"

namespace td {

namespace {

constexpr Vec2 PanelSize{1060, 640};
// A bar sits centred in its slot with (88 - 60) / 2 = 14 units free on each side. Seven slots take
// 616 units, so the plot ends at 706, left of SideX.
constexpr float PlotLeft = 90, PlotTop = 150, BarWidth = 60, BarPitch = 88;
constexpr float SideX = 740;  // the right-hand column's left edge
const Color GridColor{0.3f, 0.24f, 0.46f, 0.15f};
const Color LimitColor{0.92f, 0.36f, 0.4f, 0.9f};

// Anchors and pivot share the parent's zero corner, so the rect is a plain offset and size inside
// the parent. Show relies on y growing downwards: a taller bar starts at a smaller y.
Node& Box(Node& parent, std::string name, Rect rect) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.sizeDelta = {rect.w, rect.h};
    rt.anchoredPosition = {rect.x, rect.y};
    return node;
}

Text& Label(Node& parent, std::string name, Rect rect, float size, TextAlign align, std::string text = {}) {
    Node& node = Box(parent, std::move(name), rect);
    auto& label = node.AddComponent<Text>();
    label.fontSize = size;
    // A default tied to the font size, 21 for size 30; a caller can call FitWidth again on the
    // returned label, as the one for today does.
    label.FitWidth(size * 0.7f, 1);
    label.align = align;
    label.color = PopupArt::Ink;
    label.text = std::move(text);
    return label;
}

// Falls back to the English text in three cases: no localization, an empty translation, or a
// translation that is just the term itself.
std::string Tr(const Localization* localization, const char* term, const char* english) {
    if (!localization) return english;
    std::string text = localization->Translate(term);
    return text.empty() || text == term ? english : text;
}

// The day of the month, for the label under a bar.
int DayOfMonth(int day) {
    // Days count from 1 January 1970. Noon UTC read back with gmtime_r keeps the device's time
    // zone out of the result: day 31 gives 2,721,600 s, noon on 1 February, so 1. The cast comes
    // before the multiplication so that it is done in time_t, not int.
    std::time_t t = static_cast<std::time_t>(day) * 86400 + 12 * 3600;
    std::tm utc{};
    gmtime_r(&t, &utc);
    return utc.tm_mday;
}

// A missing callback and a callback that returns null end the same way: a disc in the game's chart
// colour, matching its bar parts.
Image& Picture(Node& node, const std::function<std::shared_ptr<Sprite>(const std::string&)>& pictureFor,
               const std::string& game) {
    std::shared_ptr<Sprite> sprite = pictureFor ? pictureFor(game) : nullptr;
    auto& image = AddImage(node, sprite ? sprite : DiscSprite(), sprite ? Color::White() : GameChartColor(game), false);
    image.preserveAspect = true;
    return image;
}

}  // namespace

Color GameChartColor(const std::string& game) {
    struct Entry {
        const char* game;
        Color color;
    };
    static const Entry palette[] = {
        {"Shadows", {0.55f, 0.45f, 0.9f, 1}},  {"Halves", {0.3f, 0.72f, 0.45f, 1}},
        {"Feed", {0.98f, 0.6f, 0.25f, 1}},     {"Houses", {0.3f, 0.6f, 0.95f, 1}},
        {"ScratchPictureDrawing", {0.95f, 0.78f, 0.2f, 1}}, {"Maze", {0.2f, 0.75f, 0.85f, 1}},
        {"Memory", {0.45f, 0.5f, 0.85f, 1}},   {"Popit", {0.95f, 0.45f, 0.65f, 1}},
        {"NumbersLearning", {0.6f, 0.8f, 0.3f, 1}},
    };
    for (auto& e : palette)
        if (game == e.game) return e.color;
    return {0.65f, 0.65f, 0.7f, 1};
}

// Keeps the addresses of the play time and the panel, so both must outlive the presenter. The
// picture callback is copied, so the deps struct itself may go once this returns.
void WeekChartPresenter::Bind(const WeekChartDeps& deps, Node& panel) {
    _playTime = &deps.playTime;
    _localization = deps.localization;
    _pictureFor = deps.pictureFor;
    _panel = &panel;
}

void WeekChartPresenter::OnActiveChanged(bool activeInHierarchy) {
    // Activation before Bind has no record to read and is ignored.
    if (activeInHierarchy && _playTime) Refresh();
}

void WeekChartPresenter::Refresh() {
    const auto& open = _playTime->OpenSession();
    WeekSummary week = SummariseWeek(_playTime->Record().Sessions(), _playTime->Today(), _playTime->Clock().localDay,
                                     open ? &*open : nullptr);
    // The allowance is not among the arguments of SummariseWeek, so it is filled in here; without
    // it Show draws no limit line and leaves the limit out of the today text.
    week.todayAllowanceMinutes = _playTime->TodayAllowanceMinutes();
    Show(week);
}

void WeekChartPresenter::Show(const WeekSummary& week) {
    for (Node* old : {_plot, _legend, _favourites[0], _favourites[1], _favourites[2]})
        if (old) old->DetachFromParent();
    if (_today) _today->GetNode().DetachFromParent();
    // A week with fewer than three favourites would otherwise keep pointers to nodes that are
    // already detached.
    _favourites = {};
    const std::string min = Tr(_localization, "ui_minutes", "min");

    double tallest = 0;
    for (auto& d : week.days) tallest = std::max(tallest, d.Total() / 60);
    // The limit counts towards the scale, so its line stays inside the plot even when play was far
    // below it.
    if (week.todayAllowanceMinutes) tallest = std::max(tallest, static_cast<double>(*week.todayAllowanceMinutes));
    // Rounds up to a multiple of 15: 47 minutes gives 60, exactly 45 stays 45. The 1e-9 stops a
    // tiny floating-point excess from adding a step, and the minimum of 15 keeps the division
    // below valid for a week without play.
    _scaleMinutes = std::max(15, static_cast<int>(std::ceil(tallest / 15 - 1e-9)) * 15);
    const float perMinute = PlotHeight / static_cast<float>(_scaleMinutes);

    _plot = &Box(*_panel, "Plot", {PlotLeft, PlotTop, BarPitch * 7, PlotHeight + 60});
    Label(*_plot, "Unit", {-84, -50, 120, 36}, 24, TextAlign::Center, min);
    // Wider steps on longer scales keep the lines apart. The top of the plot need not get a line:
    // a scale of 75 has lines at 0, 30 and 60.
    const int gridStep = _scaleMinutes <= 60 ? 15 : _scaleMinutes <= 180 ? 30 : 60;
    for (int m = 0; m <= _scaleMinutes; m += gridStep) {
        float y = PlotHeight - static_cast<float>(m) * perMinute;
        AddImage(Box(*_plot, fmt::format("Grid.{}", m), {0, y - 1, BarPitch * 7, 2}), nullptr, GridColor, false);
        Label(*_plot, fmt::format("Scale.{}", m), {-84, y - 18, 74, 36}, 26, TextAlign::Right, std::to_string(m));
    }
    if (week.todayAllowanceMinutes) {  // behind the bars, so it never hides their tops
        float y = PlotHeight - static_cast<float>(*week.todayAllowanceMinutes) * perMinute;
        AddImage(Box(*_plot, "Limit", {0, y - 2, BarPitch * 7, 4}), nullptr, LimitColor, false);
    }
    for (size_t i = 0; i < week.days.size(); ++i) {
        const DayPlay& day = week.days[i];
        const float x = static_cast<float>(i) * BarPitch + (BarPitch - BarWidth) / 2;
        Node& bar = Box(*_plot, fmt::format("Bar.{}", i), {x, 0, BarWidth, PlotHeight});
        // Parts stack upwards from the plot's bottom edge. At a scale of 60 a minute is 6 units:
        // 600 s gives a part 60 high at y 300, and a following 300 s gives one 30 high at y 270.
        float bottom = PlotHeight;
        for (auto& [game, seconds] : day.seconds) {
            float h = static_cast<float>(seconds / 60) * perMinute;
            AddImage(Box(bar, "Part." + game, {0, bottom - h, BarWidth, h}), nullptr, GameChartColor(game), false);
            bottom -= h;
        }
        const bool today = i + 1 == week.days.size();
        if (!today) {
            Label(*_plot, fmt::format("Day.{}", i), {x - 20, PlotHeight + 8, BarWidth + 40, 40}, 28, TextAlign::Center,
                  std::to_string(DayOfMonth(day.day)));
            continue;
        }
        // A word, not a number: wider than its bar, onto a second line below the plot if it must.
        Label(*_plot, fmt::format("Day.{}", i), {x - 28, PlotHeight + 6, BarWidth + 56, 62}, 30, TextAlign::Center,
              Tr(_localization, "ui_today", "Today"))
            .FitWidth(18, 2);
    }

    // Today against the limit.
    // Any play at all shows as at least a minute: "0 min" after a game reads as nothing counted.
    const int todayMinutes = week.todaySeconds <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(week.todaySeconds / 60)));
    // With 20 seconds played and a limit of 40 the English text is "Today: 1 / 40 min"; without a
    // limit it is "Today: 1 min".
    std::string todayText = Tr(_localization, "ui_today", "Today") + ": " + std::to_string(todayMinutes);
    if (week.todayAllowanceMinutes) todayText += " / " + std::to_string(*week.todayAllowanceMinutes);
    todayText += " " + min;
    _today = &Label(*_panel, "Today", {SideX, 140, 290, 50}, 36, TextAlign::Left, todayText);

    Label(*_panel, "FavouritesTitle", {SideX, 210, 300, 44}, 30, TextAlign::Left,
          Tr(_localization, "ui_favourites", "Favourites"));
    // The bound of 3 matches the size of _favourites, which is indexed below.
    for (size_t i = 0; i < week.favourites.size() && i < 3; ++i) {
        Node& spot = Box(*_panel, fmt::format("Favourite.{}", i), {SideX + static_cast<float>(i) * 96, 262, 88, 88});
        AddImage(spot, PopupArt::Disc(88), PopupArt::Soft, false);
        Node& inner = CreateStretchedChild(spot, "Picture");
        UiRect(inner).sizeDelta = {-14, -14};
        Picture(inner, _pictureFor, week.favourites[i]);
        _favourites[i] = &spot;
    }

    // The legend: every game of the week, its colour beside its picture.
    std::vector<std::string> games;
    for (auto& d : week.days)
        for (auto& [game, s] : d.seconds)
            if (std::find(games.begin(), games.end(), game) == games.end()) games.push_back(game);
    // Sorting by name keeps the legend's order independent of the day on which a game was first
    // played.
    std::sort(games.begin(), games.end());
    _legend = &Box(*_panel, "Legend", {SideX, 380, 290, 260});
    for (size_t i = 0; i < games.size(); ++i) {
        // Three keys to a row: index 4 lands in column 1, row 1, at x 96, y 84. Nine keys end at
        // 168 + 76 = 244, within the box's height of 260.
        float x = static_cast<float>(i % 3) * 96, y = static_cast<float>(i / 3) * 84;
        Node& key = Box(*_legend, "Key." + games[i], {x, y, 92, 76});
        AddImage(Box(key, "Swatch", {0, 24, 22, 28}), nullptr, GameChartColor(games[i]), false);
        Picture(Box(key, "Picture", {26, 4, 64, 68}), _pictureFor, games[i]);
    }
}

WeekChart BuildWeekChartPopup(Node& parent, const WeekChartDeps& deps) {
    PopupFrameStyle style{PanelSize, "ui_week_title", "This week", true};
    PopupFrame frame = BuildPopupFrame(parent, WeekChart::Name, style, deps.tweener, deps.localization);
    WeekChart chart;
    chart.root = frame.root;
    chart.close = &frame.close->RequireComponent<Button>();
    chart.presenter = &frame.panel->AddComponent<WeekChartPresenter>();
    // Bound before the popup is registered, so that a later activation finds the play record.
    chart.presenter->Bind(deps, *frame.panel);
    deps.views.Register(WeekChart::Name, WeekChart::Category, *frame.root);
    frame.root->AddComponent<ClosablePopup>().Bind(deps.views, WeekChart::Name, deps.backButtons, *chart.close);
    return chart;
}

}  // namespace td
