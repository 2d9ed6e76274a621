/*
 * Turns the dialog's commands and a star index into analytics events, a popup to open and a store
 * review. A chosen index goes through _starSelected; the constructor's first subscription stores
 * it as a count in _totalStars, and the Rate handlers and both filtered streams read that count
 * when Rate fires. Star models send their index in through StarWithIndexSelected and learn of
 * every choice from the same stream, so a press on one star updates the whole row.
 */
#include "engagement/rateapp/RateAppModel.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace Events = GameAnalyticsEventNames;

RateAppModel::RateAppModel(IAnalyticsService& analytics, IAppReviewService& reviewService)
    : _analytics(analytics), _reviewService(reviewService) {
    // Stored as a count, so 0 is left to mean that no star was chosen: index 0 gives 1 and index 4
    // gives 5.
    _subscriptions += _starSelected.Subscribe([this](int index) { _totalStars.Set(index + 1); });
    // In this order, so a Rate's events arrive as: no star, rated, then the review's outcome.
    _subscriptions += Show.Subscribe([this] {
        _analytics.TrackEvent(Events::RateUsShown);
        if (_openPopup) _openPopup(PopupName);
        else Log::Warning("RateApp: no popup to open; build it with BuildRateAppPopup");
    });
    _subscriptions += Cancel.Subscribe([this] { _analytics.TrackEvent(Events::RateUsCanceled); });
    _subscriptions += TryingRateWithoutStarsObservable().Subscribe(
        [this] { _analytics.TrackEvent(Events::RateUsRateWithNoStar); });
    _subscriptions += Rate.Subscribe([this] {
        _analytics.TrackEvent(Events::RateUsRated, AnalyticsParameters{{"VALUE", std::int32_t{_totalStars.Value()}}});
    });
    // The limit is a count, not an index: the fourth star has index 3 and total 4, which starts
    // the review, while the third gives 3 and does not.
    _subscriptions += Rate.Subscribe([this] {
        if (_totalStars.Value() >= StoreReviewFromStars) StartStoreReview();
    });
}

void RateAppModel::StarWithIndexSelected(int index) {
    TD_ASSERT(index >= 0 && index < StarCount, "star indices run from 0 to RateAppModel::StarCount - 1");
    _starSelected.OnNext(index);
}

// Tests the total at each press of Rate, not when the caller subscribes, so presenters may
// subscribe before any star is chosen.
Observable<Unit> RateAppModel::Rated() const {
    auto total = _totalStars.AsReadOnly();
    return Rate.AsObservable().Where([total](const Unit&) { return total.Value() > 0; });
}

Observable<Unit> RateAppModel::TryingRateWithoutStarsObservable() const {
    auto total = _totalStars.AsReadOnly();
    return Rate.AsObservable().Where([total](const Unit&) { return total.Value() == 0; });
}

void RateAppModel::SetPopupOpener(std::function<void(const std::string& popupName)> openPopup) {
    _openPopup = std::move(openPopup);
}

void RateAppModel::StartStoreReview() {
    _review = _reviewService.RateApp().Subscribe(
        [this] { _analytics.TrackEvent(Events::RateUsOpenGooglePlay); },
        [this](std::exception_ptr error) {
            Log::Warning("review dialog not supported:");
            // An exception_ptr can't be read directly, so it is rethrown to get at its text. The
            // catch-all keeps other thrown types from leaving the handler, and the event below is
            // sent in either case.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(e.what());
            } catch (...) {
                Log::Error("unknown review failure");
            }
            _analytics.TrackEvent(Events::ReviewNotSupportedGooglePlay);
        });
}

RateAppStarModel::RateAppStarModel(RateAppModel& model) : _model(model) {
    auto index = _index;
    // The index is read when a star is chosen, so this stream can be made before Init fills it in.
    // With index 2, choosing 3 lights the star and choosing 1 turns it off.
    _selected = ReadOnlyObservable<bool>::FromStream(
        model.StarWithIndexSelectedObservable().Select([index](int chosen) { return chosen >= *index; }));
    _notify = NotifySelected.Subscribe([this] {
        TD_ASSERT(*_index >= 0, "call RateAppStarModel::Init with the star's index first");
        _model.StarWithIndexSelected(*_index);
    });
}

void RateAppStarModel::Init(int starIndex) {
    TD_ASSERT(starIndex >= 0 && starIndex < RateAppModel::StarCount,
              "star indices run from 0 to RateAppModel::StarCount - 1");
    *_index = starIndex;
}

}  // namespace td
