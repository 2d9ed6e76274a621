#pragma once
// The week at a glance, in the parents' corner: seven bars of minutes played a day, each split by
// game in the game's colour, a legend of game pictures, today's minutes against the limit and the
// three games played most this week. Filled from the play record each time it opens.
//
// Node names, for tests and the autoplayer:
//   <parent>/WeekChart/Panel/Plot/Bar.<0..6>/Part.<game>   (0: six days ago, 6: today)
//   <parent>/WeekChart/Panel/Today, .../Panel/Favourite.<0..2>, .../Panel/Legend/Key.<game>
//   <parent>/WeekChart/Panel/Close
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engagement/playtime/PlayTime.h"
#include "engagement/playtime/WeekSummary.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"
#include "engine/ui/BackButtonService.h"

namespace td {

// A game's bar colour (strong enough to tell apart at a glance); unknown games get grey.
Color GameChartColor(const std::string& game);

struct WeekChartDeps {
    const PlayTimeModel& playTime;
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization = nullptr;
    // The picture standing for a game in the legend and the favourites; none: a coloured disc.
    std::function<std::shared_ptr<Sprite>(const std::string& game)> pictureFor;
};

class WeekChartPresenter final : public Component {
public:
    static constexpr float PlotHeight = 360;  // canvas pixels of the tallest bar

    void Bind(const WeekChartDeps& deps, Node& panel);
    // Rebuilds everything from the record as it is now.
    void Refresh();
    void Show(const WeekSummary& week);
    void OnActiveChanged(bool activeInHierarchy) override;
    // Minutes the plot's full height stands for, a multiple of 15.
    int ScaleMinutes() const { return _scaleMinutes; }

private:
    const PlayTimeModel* _playTime = nullptr;
    const Localization* _localization = nullptr;
    std::function<std::shared_ptr<Sprite>(const std::string&)> _pictureFor;
    Node* _panel = nullptr;
    Node* _plot = nullptr;
    Node* _legend = nullptr;
    Text* _today = nullptr;
    std::array<Node*, 3> _favourites{};
    int _scaleMinutes = 15;
};

struct WeekChart {
    static constexpr const char* Name = "WeekChart";
    static constexpr const char* Category = "Popup";
    Node* root = nullptr;
    WeekChartPresenter* presenter = nullptr;
    Button* close = nullptr;
};

// Builds the popup as the last child of parent and registers it with the view manager, hidden.
WeekChart BuildWeekChartPopup(Node& parent, const WeekChartDeps& deps);

}  // namespace td
