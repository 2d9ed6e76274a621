/*
 * Offers two ways to run a review: one that logs and succeeds at once, and one that opens the
 * configured store page through OpenLinkBehindGate. Neither does anything until its observable is
 * subscribed to.
 */
#include "engagement/rateapp/AppReviewService.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

Observable<Unit> EditorReviewService::RateApp() {
    return Observable<Unit>([](const SinkPtr<Unit>& out) {
        Log::Info("ReviewService: editor review, nothing to open");
        out->Next(Unit{});
        out->Completed();
    });
}

StoreReviewService::StoreReviewService(const IConfigProvider& config, AskParentalGate askParentalGate,
                                       OpenUrlFunction openUrl)
    : _config(config), _askParentalGate(std::move(askParentalGate)), _openUrl(std::move(openUrl)) {
    TD_ASSERT(_askParentalGate != nullptr, "the store review leaves the app: give it the parental gate");
    TD_ASSERT(_openUrl != nullptr, "give the store review the platform's URL opener (EngineHost::OpenUrl)");
}

Observable<Unit> StoreReviewService::RateApp() {
    // The lambda captures copies and the config's address, not the service, so a returned
    // observable may outlive the service but not the config.
    const IConfigProvider* config = &_config;
    AskParentalGate ask = _askParentalGate;
    OpenUrlFunction open = _openUrl;
    // The address is read per review, so a configuration filled after start is seen.
    return Observable<Unit>([config, ask, open](const SinkPtr<Unit>& out) {
        // The link's result and errors pass through unchanged, so LinkOutFailureOf still works on
        // them.
        out->SetUpstream(OpenLinkBehindGate(config->RateAppUrl(), ask, open, LogPrefix)
                             .Subscribe([out] { out->Next(Unit{}); },
                                        [out](std::exception_ptr error) { out->Error(error); },
                                        [out] { out->Completed(); }));
    });
}

}  // namespace td
