#include "engine/net/HttpClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace td {

namespace {

bool HasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

std::string RefusalReason(const HttpRequest& request) {
    if (!IsHttpsUrl(request.url)) return fmt::format("refused '{}': only https addresses are sent", request.url);
    if (HasControlOrSpace(request.url))
        return fmt::format("refused '{}': blanks or control bytes in the address", request.url);
    if (request.method != "GET" && request.method != "POST")
        return fmt::format("refused method '{}': only GET and POST are sent", request.method);
    for (auto& [name, value] : request.headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            return fmt::format("refused header '{}': empty, or with a colon or a line break", name);
    return {};
}

}  // namespace td
