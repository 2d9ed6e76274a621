/*
 * Opens a web address only after it passes the https check and the parental gate answers yes. The
 * work runs per subscription, in that order, and each refusal reaches the subscriber as a
 * LinkOutError whose reason LinkOutFailureOf can read back. The gate and the opener are both
 * asynchronous, so their subscriptions are kept together and end together.
 */
#include "engagement/rateapp/LinkOut.h"

#include <memory>
#include <optional>

#include "engagement/rateapp/ConfigProvider.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

const char* ToString(LinkOutFailure failure) {
    switch (failure) {
        case LinkOutFailure::NoUrl: return "NoUrl";
        case LinkOutFailure::NotHttps: return "NotHttps";
        case LinkOutFailure::GateRefused: return "GateRefused";
        case LinkOutFailure::OpenFailed: return "OpenFailed";
    }
    return "Unknown";
}

std::optional<LinkOutFailure> LinkOutFailureOf(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is found; a null pointer throws
        // nothing and falls through to nullopt.
        if (error) std::rethrow_exception(error);
    } catch (const LinkOutError& e) {
        return e.Failure();
    } catch (...) {
    }
    return std::nullopt;
}

Observable<Unit> OpenLinkBehindGate(std::string url, AskParentalGate askParentalGate, OpenUrlFunction openUrl,
                                    std::string logPrefix) {
    TD_ASSERT(askParentalGate != nullptr, "pass the gate (ParentalGatesModel::Show(true)) to every link out");
    TD_ASSERT(openUrl != nullptr, "pass the platform's URL opener (EngineHost::OpenUrl)");
    return Observable<Unit>([url = std::move(url), askParentalGate = std::move(askParentalGate),
                             openUrl = std::move(openUrl), logPrefix = std::move(logPrefix)](const SinkPtr<Unit>& out) {
        auto fail = [out](LinkOutFailure failure) { out->Error(std::make_exception_ptr(LinkOutError(failure))); };
        // Tested before the https check, so a page that was never configured is reported as NoUrl,
        // not NotHttps.
        if (url.empty()) {
            Log::Warning("{}: no page configured, nothing to open", logPrefix);
            fail(LinkOutFailure::NoUrl);
            return;
        }
        if (!IsOpenableHttpsUrl(url)) {
            Log::Warning("{}: refused '{}': only https addresses are opened", logPrefix, url);
            fail(LinkOutFailure::NotHttps);
            return;
        }
        // The gate's stream also completes after a yes, while the page may still be opening.
        // Without this flag, that completion would be reported as GateRefused.
        auto answered = std::make_shared<bool>(false);
        // Shared because it is filled only once the gate says yes, yet the upstream subscription
        // below must be able to dispose it.
        auto opening = std::make_shared<Subscription>();
        auto gate = askParentalGate().First().Subscribe(
            [=](bool passed) {
                *answered = true;
                if (!passed) {
                    Log::Info("{}: the parental gate was not passed", logPrefix);
                    fail(LinkOutFailure::GateRefused);
                    return;
                }
                Log::Info("{}: opening '{}'", logPrefix, url);
                *opening = openUrl(url).First().Subscribe([=](bool opened) {
                    if (!opened) {
                        Log::Warning("{}: could not open '{}'", logPrefix, url);
                        fail(LinkOutFailure::OpenFailed);
                        return;
                    }
                    out->Next(Unit{});
                    out->Completed();
                });
            },
            [out](std::exception_ptr error) { out->Error(error); },
            // A gate that ends without an answer was dismissed.
            [=] {
                if (!*answered) fail(LinkOutFailure::GateRefused);
            });
        out->SetUpstream(Subscription([gate = std::make_shared<Subscription>(std::move(gate)), opening] {
            // The gate goes first, so no late yes can start an opening after that slot was
            // disposed.
            gate->Dispose();
            opening->Dispose();
        }));
    });
}

}  // namespace td
