#pragma once
// Outgoing HTTPS for the grown-up services (analytics batches, remote configuration). Requests never
// block a frame: they run in the background and their answers are delivered on the frame thread from
// Update. Only https URLs are sent; anything else fails at once with an error.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeoutSeconds = 10;
};

struct HttpResponse {
    int status = 0;      // 0 when no answer arrived
    std::string body;
    std::string error;   // empty on a completed exchange
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // `done` is called exactly once, from a later Update on the frame thread.
    virtual void Send(HttpRequest request, std::function<void(const HttpResponse&)> done) = 0;
    // Once per frame: moves transfers on and delivers the finished ones.
    virtual void Update() = 0;
};

// True for "https://" (any letter case) followed by a host.
bool IsHttpsUrl(std::string_view url);

// Why a client must refuse the request without sending it (not https, an unknown method, a line
// break in a header), or empty when it may go out. Every client checks with this.
std::string RefusalReason(const HttpRequest& request);

}  // namespace td
