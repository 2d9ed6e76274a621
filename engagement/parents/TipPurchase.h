#pragma once
// The tip buttons' "purchase". There is no store to buy from on desktop or in the browser, so a
// tip opens the configured tip page (https) behind the parental gate; success means the page was
// opened. Nothing is configured by default, and then every tip fails quietly.
#include <string>

#include "engagement/rateapp/LinkOut.h"
#include "engine/core/Observable.h"

namespace td {

class IPurchaseService {
public:
    virtual ~IPurchaseService() = default;
    // Cold: yields the product id once and completes when bought; fails otherwise.
    virtual Observable<std::string> Buy(const std::string& productId) = 0;
};

class TipPagePurchaseService final : public IPurchaseService {
public:
    static constexpr const char* LogPrefix = "TipPage";

    // tipPageUrl: the configuration's ConfigKeys::TipPageUrl ("" when none).
    TipPagePurchaseService(std::string tipPageUrl, AskParentalGate askParentalGate, OpenUrlFunction openUrl);
    Observable<std::string> Buy(const std::string& productId) override;

private:
    std::string _tipPageUrl;
    AskParentalGate _askParentalGate;
    OpenUrlFunction _openUrl;
};

}  // namespace td
