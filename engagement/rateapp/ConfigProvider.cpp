/*
 * Serves configuration values from a key to text map, where a missing key reads as an empty
 * string.
 */
#include "engagement/rateapp/ConfigProvider.h"

#include "engine/core/SafeNames.h"

namespace td {

namespace {
std::string Find(const ConfigValues& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}
}  // namespace

// Bases are initialised before members, so both lookups finish before the map is moved into
// _values.
ConfigProviderDesktop::ConfigProviderDesktop(ConfigValues values)
    : ConfigProviderBase(Find(values, ConfigKeys::QuillobardUrl), Find(values, ConfigKeys::RateAppUrl)),
      _values(std::move(values)) {}

std::string ConfigProviderDesktop::Value(std::string_view key) const { return Find(_values, key); }

bool IsOpenableHttpsUrl(std::string_view url) { return IsSafeHttpsUrl(url); }

}  // namespace td
