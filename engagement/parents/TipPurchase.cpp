/*
 * Turns a tip into opening a link: Buy hands the page, the gate and the opener to
 * OpenLinkBehindGate and maps its Unit result to the product id.
 */
#include "engagement/parents/TipPurchase.h"

#include "engine/core/Errors.h"

namespace td {

TipPagePurchaseService::TipPagePurchaseService(std::string tipPageUrl, AskParentalGate askParentalGate,
                                               OpenUrlFunction openUrl)
    : _tipPageUrl(std::move(tipPageUrl)), _askParentalGate(std::move(askParentalGate)), _openUrl(std::move(openUrl)) {
    TD_ASSERT(_askParentalGate != nullptr, "a tip leaves the app: give the tip page the parental gate");
    TD_ASSERT(_openUrl != nullptr, "give the tip page the platform's URL opener (EngineHost::OpenUrl)");
}

Observable<std::string> TipPagePurchaseService::Buy(const std::string& productId) {
    // Captured by value, because the stream may run after the caller's string is gone.
    return OpenLinkBehindGate(_tipPageUrl, _askParentalGate, _openUrl, LogPrefix).Select([productId](const Unit&) {
        return productId;
    });
}

}  // namespace td
