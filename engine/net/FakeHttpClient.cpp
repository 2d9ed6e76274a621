/*
 * Records requests and holds their callbacks until a test answers them. Callbacks move from
 * `_pending` to `_answered`, and Update calls them from there; refused requests skip `_pending`.
 */
#include "engine/net/FakeHttpClient.h"

#include <utility>

#include "engine/core/Errors.h"

namespace td {

void FakeHttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    TD_ASSERT(done, "Send needs a callback; the answer is delivered through it");
    // Must come before the move on the next line, which empties the request.
    std::string refusal = RefusalReason(request);
    _requests.push_back(std::move(request));
    if (!refusal.empty()) {
        _answered.push_back(Answer{std::move(done), HttpResponse{0, {}, std::move(refusal)}});
        return;
    }
    _pending.push_back(std::move(done));
}

bool FakeHttpClient::AnswerNext(HttpResponse response) {
    if (_pending.empty()) return false;
    // Answers go out oldest first, in the order of Send.
    _answered.push_back(Answer{std::move(_pending.front()), std::move(response)});
    _pending.pop_front();
    return true;
}

void FakeHttpClient::Update() {
    // Answers given by a callback wait for the next Update, as with the real client.
    auto answered = std::move(_answered);
    _answered.clear();
    for (auto& answer : answered) answer.done(answer.response);
}

}  // namespace td
