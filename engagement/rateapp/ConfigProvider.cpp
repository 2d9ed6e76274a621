#include "engagement/rateapp/ConfigProvider.h"

namespace td {

namespace {
std::string Find(const ConfigValues& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}
}  // namespace

ConfigProviderDesktop::ConfigProviderDesktop(ConfigValues values)
    : ConfigProviderBase(Find(values, ConfigKeys::QuillobardUrl), Find(values, ConfigKeys::RateAppUrl)),
      _values(std::move(values)) {}

std::string ConfigProviderDesktop::Value(std::string_view key) const { return Find(_values, key); }

bool IsOpenableHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    // A URL handed to the system must not smuggle in whitespace, quotes or control bytes.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '`') return false;
    const char first = url[scheme.size()];
    return first != '/' && first != ':' && first != '@';
}

}  // namespace td
