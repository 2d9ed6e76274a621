#pragma once
// The grown-up services' configuration: store pages, the tip page, the analytics collector and the
// remote-configuration document. It is read from config.json in the data directory, a flat JSON
// object of strings; every address must be https. Nothing configured (the default) means no
// network use at all and no link out but the ones a parent confirms.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace td {

struct AppConfig {
    static constexpr std::string_view StoreUrl = "rate_app_url";           // this app's store page
    static constexpr std::string_view SiblingStoreUrl = "quillobard_url";  // the sibling app's page
    static constexpr std::string_view TipUrl = "tip_page_url";             // where a tip is given
    static constexpr std::string_view CollectorUrl = "analytics_collector_url";
    static constexpr std::string_view RemoteConfigUrl = "remote_config_url";

    std::map<std::string, std::string, std::less<>> values;

    // Empty when unset.
    std::string Get(std::string_view key) const;

    // A missing file is the default (nothing configured); a broken one is logged and ignored, and so
    // is any value that is not a string or an address that is not https.
    static AppConfig Parse(std::string_view json, std::string_view origin = "config");
    static AppConfig Load(const std::filesystem::path& file);
};

}  // namespace td
