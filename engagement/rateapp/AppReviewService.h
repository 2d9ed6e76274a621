#pragma once
// The store review a good rating hands over to. RateApp() is cold: each subscription runs one
// review and yields once, then completes, when it went through; it fails otherwise.
#include <string>

#include "engagement/rateapp/ConfigProvider.h"
#include "engagement/rateapp/LinkOut.h"
#include "engine/core/Observable.h"

namespace td {

class IAppReviewService {
public:
    virtual ~IAppReviewService() = default;
    virtual Observable<Unit> RateApp() = 0;
};

// Development: logs and succeeds at once.
class EditorReviewService final : public IAppReviewService {
public:
    Observable<Unit> RateApp() override;
};

// Desktop and browser: there is no in-app review, so the review is this app's store page
// (IConfigProvider::RateAppUrl), opened behind the parental gate. Fails with LinkOutError when no
// page is configured (the default), the gate is not passed, or the page could not be opened.
class StoreReviewService final : public IAppReviewService {
public:
    static constexpr const char* LogPrefix = "ReviewService";

    // config must outlive the service.
    StoreReviewService(const IConfigProvider& config, AskParentalGate askParentalGate, OpenUrlFunction openUrl);
    Observable<Unit> RateApp() override;

private:
    const IConfigProvider& _config;
    AskParentalGate _askParentalGate;
    OpenUrlFunction _openUrl;
};

}  // namespace td
