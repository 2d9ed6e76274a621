/*
 * Turns analytics values into text and writes tracked events to the log instead of sending them.
 * AnalyticsValueText picks the conversion by the type the variant holds, and the mock calls it for
 * each parameter it prints.
 */
#include "engagement/Analytics.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Log.h"

namespace td {

std::string AnalyticsValueText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return "";
            else if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::string>) return v;
            else if constexpr (std::is_same_v<V, std::uint8_t>) return std::to_string(static_cast<unsigned>(v));
            else return fmt::format("{}", v);
        },
        value);
}

void GameAnalyticsEditorMock::TrackEvent(const std::string& name) { Log::Info("GameAnalytics: event = '" + name + "'"); }

void GameAnalyticsEditorMock::TrackEvent(const std::string& name, const AnalyticsParameters* parameters) {
    // Without a dictionary nothing is logged, not even the name.
    if (!parameters) return;
    Log::Info("GameAnalytics: event = '{0}', params count = {1}", name, parameters->size());
    // Positions count from 1 and are padded to two digits, so the first parameter prints as "param
    // #01".
    int position = 1;
    for (auto& [key, value] : *parameters)
        Log::Info("param #{0:02} '{1}' = '{2}'", position++, key, AnalyticsValueText(value));
    Log::Info(std::string(58, '-'));
}

void GameAnalyticsEditorMock::SetUserId(const std::string& userId) {
    Log::Info("GameAnalytics: user id set to '" + userId + "'");
}

}  // namespace td
