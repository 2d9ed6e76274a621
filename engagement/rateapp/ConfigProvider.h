#pragma once
// Store-page addresses come from configuration, never from code: the composition reads the
// configuration file into a small key → text map and hands it to ConfigProviderDesktop. Nothing is
// configured by default, and then nothing links out.
#include <map>
#include <string>
#include <string_view>

namespace td {

class IConfigProvider {
public:
    virtual ~IConfigProvider() = default;
    // The sibling app's store page (the cross-promotion's download button).
    virtual std::string QuillobardUrl() const = 0;
    // This app's store page (the store review).
    virtual std::string RateAppUrl() const = 0;
};

// Holds the two pages as given.
class ConfigProviderBase : public IConfigProvider {
public:
    ConfigProviderBase(std::string quillobardUrl, std::string rateAppUrl)
        : _quillobardUrl(std::move(quillobardUrl)), _rateAppUrl(std::move(rateAppUrl)) {}
    std::string QuillobardUrl() const override { return _quillobardUrl; }
    std::string RateAppUrl() const override { return _rateAppUrl; }

private:
    std::string _quillobardUrl;
    std::string _rateAppUrl;
};

// The configuration keys the grown-up services read.
namespace ConfigKeys {
inline constexpr const char* RateAppUrl = "rate_app_url";
inline constexpr const char* QuillobardUrl = "quillobard_url";
inline constexpr const char* TipPageUrl = "tip_page_url";
}  // namespace ConfigKeys

using ConfigValues = std::map<std::string, std::string, std::less<>>;

// Desktop and browser builds: the values the composition read from the configuration file.
class ConfigProviderDesktop final : public ConfigProviderBase {
public:
    ConfigProviderDesktop() : ConfigProviderDesktop(ConfigValues{}) {}
    explicit ConfigProviderDesktop(ConfigValues values);
    // Any key; "" when absent.
    std::string Value(std::string_view key) const;

private:
    ConfigValues _values;
};

// Only these are ever opened: "https://" and a host.
bool IsOpenableHttpsUrl(std::string_view url);

}  // namespace td
