#pragma once
// The rate-app dialog's logic: five stars, Rate and Cancel. Four or five stars hand over to the
// store review; fewer only close the dialog. No scene code: the popup's builder tells the model how
// to open it (SetPopupOpener) and the presenters subscribe to the streams below.
#include <functional>
#include <memory>
#include <string>

#include "engagement/Analytics.h"
#include "engagement/rateapp/AppReviewService.h"
#include "engine/core/Command.h"

namespace td {

class RateAppModel {
public:
    static constexpr const char* PopupName = "RateApp";
    static constexpr int StarCount = 5;
    static constexpr int StoreReviewFromStars = 4;

    // Both must outlive the model.
    RateAppModel(IAnalyticsService& analytics, IAppReviewService& reviewService);
    RateAppModel(const RateAppModel&) = delete;
    RateAppModel& operator=(const RateAppModel&) = delete;

    Command<> Show;
    Command<> Cancel;
    Command<> Rate;

    // A star was chosen: 0 for the first, StarCount - 1 for the last.
    void StarWithIndexSelected(int index);
    Observable<int> StarWithIndexSelectedObservable() const { return _starSelected.AsObservable(); }
    // The last chosen index + 1; 0 until a star is chosen. Kept while the app runs, open or closed.
    ReadOnlyObservable<int> TotalStars() const { return _totalStars.AsReadOnly(); }
    // Rate pressed with at least one star / with none.
    Observable<Unit> Rated() const;
    Observable<Unit> TryingRateWithoutStarsObservable() const;

    // What Show does to bring up the popup named PopupName; none: Show only tracks (and logs).
    void SetPopupOpener(std::function<void(const std::string& popupName)> openPopup);

private:
    void StartStoreReview();

    IAnalyticsService& _analytics;
    IAppReviewService& _reviewService;
    std::function<void(const std::string&)> _openPopup;
    Subject<int> _starSelected;
    ObservableValue<int> _totalStars{0};
    Subscriptions _subscriptions;
    // One review at a time: a new good rating starts over.
    Subscription _review;
};

// One star button's model: lit when the chosen star is this one or one after it.
class RateAppStarModel {
public:
    explicit RateAppStarModel(RateAppModel& model);
    RateAppStarModel(const RateAppStarModel&) = delete;
    RateAppStarModel& operator=(const RateAppStarModel&) = delete;

    // Once, before the first NotifySelected.
    void Init(int starIndex);
    int Index() const { return *_index; }

    Command<> NotifySelected;
    // No value until a star is chosen after this model was made: the star keeps its look till then.
    ReadOnlyObservable<bool> Selected() const { return _selected; }

private:
    RateAppModel& _model;
    std::shared_ptr<int> _index = std::make_shared<int>(-1);
    ReadOnlyObservable<bool> _selected;
    Subscription _notify;
};

}  // namespace td
