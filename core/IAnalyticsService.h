/*
 * Defines the interface through which events are reported, with the shared event names beside it.
 * Callers pass a name, optionally with ordered parameters; the reference overload is a thin
 * wrapper that ends in the virtual pointer overload, so a backend implements parameter handling
 * once. Names are either constants or built from a product id.
 */
#pragma once
// Every part reports what children and parents do through IAnalyticsService, by the event names
// below. No backend may receive device or advertising identifiers.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace td {

// std::monostate stands for "no value" (refused by backends that need one).
using AnalyticsValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::uint8_t, float, double, std::string>;
// In the order given.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

class IAnalyticsService {
public:
    // Virtual so that a backend can be destroyed through a pointer to this interface.
    virtual ~IAnalyticsService() = default;
    virtual void TrackEvent(const std::string& name) = 0;
    // The parameters are borrowed: a caller may pass a temporary through the overload below, so an
    // implementation that needs them after returning must copy them.
    virtual void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Not virtual. A derived class that overrides TrackEvent hides this overload for calls made on
    // the derived type, unless it adds a using declaration; calls through IAnalyticsService are
    // unaffected.
    void TrackEvent(const std::string& name, const AnalyticsParameters& parameters) { TrackEvent(name, &parameters); }
};

namespace GameAnalyticsEventNames {
inline constexpr const char* GameModeSelected = "game_mode_selected";
inline constexpr const char* GameModeStarted = "game_mode_started";
inline constexpr const char* RoundStarted = "round_started";
inline constexpr const char* LanguageInfo = "language_info";
// Prefix and case differ between groups, "Parent_gate_shown" against "settings_open_ok", so use
// the constants rather than retyping a name.
inline constexpr const char* ParentGateShown = "Parent_gate_shown";
inline constexpr const char* ParentGateCorrectCode = "Parent_gate_correct_code";
inline constexpr const char* ParentGateInvalidCode = "Parent_gate_invalid_code";
inline constexpr const char* SettingsOpenOk = "settings_open_ok";
inline constexpr const char* SettingsOpenFail = "settings_open_fail";
inline constexpr const char* RateUsShown = "RateUs_shown";
inline constexpr const char* RateUsCanceled = "RateUs_canceled";
inline constexpr const char* RateUsRateWithNoStar = "RateUs_rate_with_no_star";
inline constexpr const char* RateUsRated = "RateUs_rated";
inline constexpr const char* RateUsOpenGooglePlay = "RateUs_open_GooglePlay";
inline constexpr const char* RateUsOpenAppstore = "RateUs_open_Appstore";
inline constexpr const char* ReviewNotSupportedGooglePlay = "review_not_supported_googleplay";
inline constexpr const char* ReviewNotSupportedAppstore = "review_not_supported_appstore";
inline constexpr const char* ForMomsShown = "for_moms_shown";
inline constexpr const char* ForMomsOneMorePressed = "for_moms_one_more_pressed";
inline constexpr const char* ThanksPopupShown = "thanks_popup_shown";
inline constexpr const char* ThanksPopupReviewShown = "thanks_popup_review_shown";
inline constexpr const char* ThanksPopupReviewPressed = "thanks_popup_review_pressed";
inline constexpr const char* ThanksPopupReviewCanceled = "thanks_popup_review_canceled";
inline constexpr const char* ThanksCake = "thanks_cake";
inline constexpr const char* ThanksCoffe = "thanks_coffe";
inline constexpr const char* ThanksAll = "thanks_all";
// Yields the same text as a constant when the id matches: Thanks("cake") equals ThanksCake,
// "thanks_cake".
inline std::string Thanks(const std::string& productId) { return "thanks_" + productId; }
// The id sits in the middle: "cake" gives "thanks_cake_canceled". An empty id leaves a double
// underscore, "thanks__canceled".
inline std::string ThanksCanceled(const std::string& productId) { return "thanks_" + productId + "_canceled"; }
}  // namespace GameAnalyticsEventNames

}  // namespace td
