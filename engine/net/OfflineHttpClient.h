#pragma once
// The browser build's HTTPS client: the grown-up network services are off there, so every request
// fails, at the next Update like any answer, without going out. Compiled into the browser build only.
#include <functional>
#include <vector>

#include "engine/net/HttpClient.h"

namespace td {

class OfflineHttpClient final : public IHttpClient {
public:
    void Send(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void Update() override;

private:
    std::vector<std::function<void(const HttpResponse&)>> _pending;
};

}  // namespace td
