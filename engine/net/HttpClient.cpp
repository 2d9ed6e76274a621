/*
 * Decides whether a request may be sent: RefusalReason runs its checks in order and returns the
 * text for the first that fails, or an empty string.
 */
#include "engine/net/HttpClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/SafeNames.h"

namespace td {

namespace {

bool HasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes above 0x7f would be negative where char is signed, and would
        // count as blanks.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool IsHttpsUrl(std::string_view url) { return IsSafeHttpsUrl(url); }

std::string RefusalReason(const HttpRequest& request) {
    if (!IsHttpsUrl(request.url)) return fmt::format("refused '{}': only https addresses are sent", request.url);
    if (HasControlOrSpace(request.url))
        return fmt::format("refused '{}': blanks or control bytes in the address", request.url);
    if (request.method != "GET" && request.method != "POST")
        return fmt::format("refused method '{}': only GET and POST are sent", request.method);
    // A colon would end the name early, and a line break would start another header line. An empty
    // value is accepted.
    for (auto& [name, value] : request.headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            return fmt::format("refused header '{}': empty, or with a colon or a line break", name);
    return {};
}

}  // namespace td
