#pragma once
// An IHttpClient for tests: keeps every request, answers only when the test says so, and delivers
// the answers from Update like the real client. Refuses what the real client refuses.
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "engine/net/HttpClient.h"

namespace td {

class FakeHttpClient final : public IHttpClient {
public:
    void Send(HttpRequest request, std::function<void(const HttpResponse&)> done) override;
    void Update() override;

    // Every request sent, refused ones included, in order.
    const std::vector<HttpRequest>& Requests() const { return _requests; }
    // Sent and not yet answered (refused ones are answered at once).
    std::size_t PendingCount() const { return _pending.size(); }
    // Answers the oldest pending request; the answer arrives on the next Update. False when none waits.
    bool AnswerNext(HttpResponse response);
    bool AnswerNextOk(std::string body = {}) { return AnswerNext(HttpResponse{200, std::move(body), {}}); }
    bool FailNext(std::string error) { return AnswerNext(HttpResponse{0, {}, std::move(error)}); }

private:
    struct Answer {
        std::function<void(const HttpResponse&)> done;
        HttpResponse response;
    };
    std::vector<HttpRequest> _requests;
    std::deque<std::function<void(const HttpResponse&)>> _pending;
    std::vector<Answer> _answered;
};

}  // namespace td
