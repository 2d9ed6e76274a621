#pragma once
// IHttpClient over libcurl's multi interface. Send only queues; Update moves every transfer on
// without waiting and delivers the finished ones, so no frame ever waits on the network and no
// thread of ours is needed. Only https, with the peer's certificate and name verified.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace td {

struct CurlHttpOptions {
    std::string userAgent = "Tumbledew/0.1";
    double connectTimeoutSeconds = 10;       // never more than the request's own timeout
    std::size_t maxResponseBytes = 1 << 20;  // a longer answer fails instead of filling memory
    std::string caBundlePath;                // empty: the system's certificate store
};

class CurlHttpClient final : public IHttpClient {
public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    // Abandons unfinished transfers; their callbacks are not called.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void Update() override;

    // Transfers under way or answers waiting for the next Update.
    std::size_t PendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace td
