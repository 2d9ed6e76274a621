#pragma once
// Leaving the app for a web or store page, the way a kids' app must: only a configured https
// address, only after the parental gate said yes, and only through the platform's URL opener
// (EngineHost::OpenUrl), never a shell. Shared by the store review and the tip page.
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Observable.h"

namespace td {

// Asks the parental gate (ParentalGatesModel::Show(true) in the composition): one answer, then done.
using AskParentalGate = std::function<Observable<bool>()>;
// Hands an address to the system; yields once whether it was opened (the system's opener may
// take a moment to say it failed).
using OpenUrlFunction = std::function<Observable<bool>(const std::string& url)>;

enum class LinkOutFailure { NoUrl, NotHttps, GateRefused, OpenFailed };
const char* ToString(LinkOutFailure failure);

// what() is the failure's name ("GateRefused").
class LinkOutError : public std::runtime_error {
public:
    explicit LinkOutError(LinkOutFailure failure) : std::runtime_error(ToString(failure)), _failure(failure) {}
    LinkOutFailure Failure() const { return _failure; }

private:
    LinkOutFailure _failure;
};

// The failure inside an error from OpenLinkBehindGate; nullopt for any other error.
std::optional<LinkOutFailure> LinkOutFailureOf(const std::exception_ptr& error);

// Cold: each subscription checks the address (no gate is shown for one that could never open), asks
// the gate, and on a right answer opens the page. Yields once and completes when the page was
// opened; fails with LinkOutError otherwise. Lines go to the log as "<logPrefix>: ...". Ending the
// subscription while the gate is up drops the answer.
Observable<Unit> OpenLinkBehindGate(std::string url, AskParentalGate askParentalGate, OpenUrlFunction openUrl,
                                    std::string logPrefix);

}  // namespace td
