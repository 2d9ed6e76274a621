#include "engine/net/OfflineHttpClient.h"

#include <utility>

#include "engine/core/Log.h"

namespace td {

void OfflineHttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    Log::Debug("Net: {} {} not sent: the browser build has no network services", request.method, request.url);
    _pending.push_back(std::move(done));
}

void OfflineHttpClient::Update() {
    // A callback may send again; that request fails at the next Update.
    auto pending = std::exchange(_pending, {});
    HttpResponse offline;
    offline.error = "network services are off in the browser build";
    for (auto& done : pending)
        if (done) done(offline);
}

}  // namespace td
