/*
 * Checks the rules that decide which requests may be sent and the delivery timing of
 * FakeHttpClient. RefusalReason is tested on its own as a pure function of the request. The fake
 * is then driven by hand: a test sends, answers the waiting request itself and calls Update, and
 * the callback is expected from that Update alone. Refused requests follow the same timing but
 * skip the answering step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/FakeHttpClient.h"
#include "engine/net/HttpClient.h"

namespace td {
namespace {

TEST(HttpRefusalTest, OnlyHttpsGetAndPostWithCleanHeadersMayGoOut) {
    struct Case {
        const char* what;
        HttpRequest request;
        bool refused;
    };
    // Each request lists method, URL, body, headers and timeout. Apart from the first two, each
    // case breaks one rule while the rest of the request stays valid, so a failure points at that
    // rule. The line breaks matter because HTTP ends a header with one: the value "1\r\nX-B: 2"
    // would otherwise go out as a second header.
    const Case cases[] = {
        {"https GET", {"GET", "https://collector.example/v1", "", {}, 10}, false},
        {"https POST with headers",
         {"POST", "https://collector.example/v1", "{}", {{"Content-Type", "application/json"}}, 10},
         false},
        {"scheme in capitals", {"GET", "HTTPS://collector.example/", "", {}, 10}, true},
        {"plain http", {"GET", "http://collector.example/", "", {}, 10}, true},
        {"http in capitals", {"GET", "HTTP://collector.example/", "", {}, 10}, true},
        {"ftp", {"GET", "ftp://collector.example/", "", {}, 10}, true},
        {"file", {"GET", "file:///etc/passwd", "", {}, 10}, true},
        {"no scheme", {"GET", "collector.example/v1", "", {}, 10}, true},
        {"https lookalike", {"GET", "httpsx://collector.example/", "", {}, 10}, true},
        {"no host", {"GET", "https:///path", "", {}, 10}, true},
        {"scheme only", {"GET", "https://", "", {}, 10}, true},
        {"empty", {"GET", "", "", {}, 10}, true},
        {"blank inside", {"GET", "https://collector.example/a b", "", {}, 10}, true},
        {"line break inside", {"GET", "https://collector.example/\r\nX: 1", "", {}, 10}, true},
        {"PUT", {"PUT", "https://collector.example/", "", {}, 10}, true},
        {"header value with a line break",
         {"GET", "https://collector.example/", "", {{"X-A", "1\r\nX-B: 2"}}, 10},
         true},
        {"header name with a colon", {"GET", "https://collector.example/", "", {{"X-A: 1", "2"}}, 10}, true},
        {"empty header name", {"GET", "https://collector.example/", "", {{"", "2"}}, 10}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // An empty reason means the request may go out. Comparing with `refused` checks both
        // directions, so a rule that grew too strict fails on the two permitted cases.
        EXPECT_EQ(!RefusalReason(test.request).empty(), test.refused) << RefusalReason(test.request);
    }
}

class FakeHttpClientTest : public testing::Test {
protected:
    void Send(const std::string& url) {
        HttpRequest request;
        request.url = url;
        // Stores a copy of each response in the fixture, so the tests can tell from the size of
        // answers when a callback ran.
        client.Send(request, [this](const HttpResponse& r) { answers.push_back(r); });
    }
    FakeHttpClient client;
    std::vector<HttpResponse> answers;
};

TEST_F(FakeHttpClientTest, AnswersArriveOnlyFromTheUpdateAfterTheTestAnswers) {
    Send("https://collector.example/a");
    Send("https://collector.example/b");
    // An Update with no answer given must leave both requests waiting.
    client.Update();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(client.PendingCount(), 2u);

    ASSERT_TRUE(client.AnswerNextOk("first"));
    EXPECT_TRUE(answers.empty()) << "answering must not call back synchronously";
    client.Update();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].body, "first");
    EXPECT_EQ(client.PendingCount(), 1u);
    // The record of requests is separate from the pending ones: it still holds both after one has
    // been answered, in the order they were sent.
    ASSERT_EQ(client.Requests().size(), 2u);
    EXPECT_EQ(client.Requests()[1].url, "https://collector.example/b");
}

TEST_F(FakeHttpClientTest, RefusesPlainHttpLikeTheRealClientButOnTheNextUpdate) {
    Send("http://collector.example/");
    EXPECT_TRUE(answers.empty());
    // A refused request does not count as pending even before its refusal is delivered, so a zero
    // count does not mean that no callback is due.
    EXPECT_EQ(client.PendingCount(), 0u);
    client.Update();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].Ok());
    EXPECT_NE(answers[0].error.find("only https"), std::string::npos) << answers[0].error;
    EXPECT_FALSE(client.AnswerNextOk()) << "a refused request is not left for the test to answer";
}

// Covers a callback that changes the client's state while Update is delivering. The first Update
// delivers "a", whose callback answers the second request; that answer must wait, so answers holds
// one entry. Without this rule a chain of callbacks could run on inside a single Update.
TEST_F(FakeHttpClientTest, AnAnswerGivenInsideACallbackWaitsForTheNextUpdate) {
    HttpRequest request{"GET", "https://collector.example/a", "", {}, 10};
    client.Send(request, [this](const HttpResponse& r) {
        answers.push_back(r);
        client.AnswerNextOk("b");  // as a caller answering from its callback would
    });
    Send("https://collector.example/b");
    client.AnswerNextOk("a");
    client.Update();
    ASSERT_EQ(answers.size(), 1u);
    // The second request is answered but not yet delivered, and no longer counts as pending.
    EXPECT_EQ(client.PendingCount(), 0u);
    client.Update();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].body, "b");
}

}  // namespace
}  // namespace td
