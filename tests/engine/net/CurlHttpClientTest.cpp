/*
 * Exercises how CurlHttpClient reports failure, using loopback sockets in place of real servers.
 * Client and server share one thread: Pump sends a request, then alternates an optional server
 * step with client.Update until the callback fires or the time limit passes. It hands back the
 * response together with how many updates ran and how long the slowest took, so a test can check
 * both the error and that the wait did not block a frame. No test here expects a successful
 * transfer, because the listener has no TLS to offer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/CurlHttpClient.h"

// Real sockets answer in real time, so these tests poll Update in a loop under a wall-clock limit
// (never sleeping) instead of stepping the virtual clock.

namespace td {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A plain TCP listener on loopback that never speaks TLS.
class LocalServer {
public:
    LocalServer() {
        // Non-blocking, so that accepting in Serve returns at once when no connection is waiting;
        // a blocking accept would stall the single thread that also has to run the client.
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so parallel test runs do not collide. The
        // number it chose has to be read back with getsockname below.
        address.sin_port = 0;
        // A failure in any of these steps leaves _port at 0, which is what Ok reports to the
        // fixture.
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 8) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    // Accepted sockets stay open until here, so a client that gets no reply sees silence and not a
    // closed connection.
    ~LocalServer() {
        for (int fd : _clients) ::close(fd);
        if (_listener >= 0) ::close(_listener);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool Ok() const { return _port != 0; }
    int Port() const { return _port; }
    std::string Url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + "/";
    }

    // Takes waiting connections; answers each with `reply` when given, else keeps it silent.
    void Serve(const std::optional<std::string>& reply) {
        // Drains the whole backlog: accept4 returns a negative value once nothing is waiting,
        // which ends the loop.
        for (int fd; (fd = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            ++_accepted;
            _clients.push_back(fd);
            // The reply goes out right after the accept, without reading what the client sent. The
            // `(void)!` discards the result of write without a compiler warning.
            if (reply) (void)!::write(fd, reply->data(), reply->size());
        }
    }
    // Drains the backlog before counting. The kernel completes a TCP connection without waiting
    // for accept, so a count without this step would miss a client that had connected but was not
    // yet taken.
    int Accepted() {
        Serve(std::nullopt);
        return _accepted;
    }

private:
    int _listener = -1;
    int _port = 0;
    int _accepted = 0;
    std::vector<int> _clients;
};

// A port nothing listens on: bound, then closed again.
int ClosedPort() {
    // The port is read while probe is still open, and the socket closes as probe leaves scope. If
    // the listener could not be set up the result is 0.
    LocalServer probe;
    return probe.Port();
}

struct Outcome {
    std::optional<HttpResponse> response;
    int updates = 0;
    double longestUpdateSeconds = 0;
};

// Sends one request and runs Update until the answer comes or limitSeconds have passed; after the
// limit, response stays empty. eachFrame runs before each Update, which is where a test lets its
// server act. Its time is left out of longestUpdateSeconds, so that figure measures the client
// alone.
Outcome Pump(CurlHttpClient& client, const HttpRequest& request, double limitSeconds,
             const std::function<void()>& eachFrame = {}) {
    Outcome outcome;
    // Shared: an answer that comes after the limit must not write into a finished Outcome.
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    client.Send(request, [answer](const HttpResponse& r) { *answer = r; });
    EXPECT_FALSE(*answer) << "an answer must never arrive inside Send";
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(limitSeconds);
    while (!*answer && SteadyClock::now() < deadline) {
        if (eachFrame) eachFrame();
        const auto before = SteadyClock::now();
        client.Update();
        outcome.longestUpdateSeconds =
            std::max(outcome.longestUpdateSeconds, std::chrono::duration<double>(SteadyClock::now() - before).count());
        ++outcome.updates;
    }
    outcome.response = *answer;
    return outcome;
}

HttpRequest Get(std::string url, double timeoutSeconds = 5) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    return request;
}

class CurlHttpClientTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against port 0.
    void SetUp() override { ASSERT_TRUE(server.Ok()) << "no loopback socket on this machine"; }
    LogCapture log;
    LocalServer server;
    // Declared after server and therefore destroyed before it: the client is gone by the time the
    // listener and its accepted sockets close.
    CurlHttpClient client;
};

// First in the file: a test before it in the same process would have loaded the library already.
TEST_F(CurlHttpClientTest, LibcurlIsLoadedAtTheFirstRequestNotAtStart) {
    auto loaded = [] {
        // RTLD_NOLOAD returns a handle just when the library is already in the process and does
        // not load it, so asking does not change the answer. A handle obtained this way still adds
        // a reference, which dlclose gives back.
        void* library = ::dlopen("libcurl.so.4", RTLD_NOLOAD | RTLD_LAZY);
        if (library) ::dlclose(library);
        return library != nullptr;
    };
    EXPECT_FALSE(loaded()) << "the program links libcurl, so every start loads it and its TLS stack";
    ASSERT_TRUE(Pump(client, Get(server.Url("http")), 5).response);
    EXPECT_FALSE(loaded()) << "a refused request needs no libcurl";
    // An https address passes the refusal check, so this request does reach libcurl. The closed
    // port lets it fail without any outside network.
    Outcome outcome = Pump(client, Get("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 5), 20);
    ASSERT_TRUE(outcome.response) << "no answer within 20 s";
    EXPECT_FALSE(outcome.response->Ok());
    EXPECT_TRUE(loaded());
}

TEST_F(CurlHttpClientTest, OtherSchemesAreRefusedWithoutEverConnecting) {
    struct Case {
        const char* what;
        std::string url;
        const char* method;
    };
    const Case cases[] = {
        {"plain http", server.Url("http"), "GET"},
        {"plain http POST", server.Url("http"), "POST"},
        {"http in capitals", server.Url("HTTP"), "GET"},
        {"ftp", server.Url("ftp"), "GET"},
        {"no scheme", "127.0.0.1:" + std::to_string(server.Port()) + "/", "GET"},
        {"https with an unknown method", server.Url("https"), "DELETE"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        HttpRequest request = Get(test.url);
        // Set for each case because the last one is refused for its method although its scheme is
        // https.
        request.method = test.method;
        Outcome outcome = Pump(client, request, 5);
        ASSERT_TRUE(outcome.response);
        // Exactly one update: Pump has already checked that Send itself did not call back, so the
        // refusal is neither immediate nor delayed by a network attempt.
        EXPECT_EQ(outcome.updates, 1) << "a refusal is delivered by the first Update after Send";
        EXPECT_FALSE(outcome.response->Ok());
        EXPECT_EQ(outcome.response->status, 0);
        EXPECT_NE(outcome.response->error.find("refused"), std::string::npos) << outcome.response->error;
        // One more update gives a connection started by mistake the chance to show up before the
        // count. The server's count runs on through all cases, so 0 here also covers the earlier
        // ones.
        client.Update();
        EXPECT_EQ(server.Accepted(), 0) << "the local server must never see a connection";
    }
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, UnreachableHostsFailAsErrorsOnALaterUpdate) {
    struct Case {
        const char* what;
        std::string url;
    };
    const Case cases[] = {
        {"a name that never resolves", "https://nothing.invalid/"},
        {"a closed port", "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The request's own 5 s timeout lies well inside the 20 s limit, so a missing response
        // means the client failed to report and not that the test gave up too early.
        Outcome outcome = Pump(client, Get(test.url, 5), 20);
        ASSERT_TRUE(outcome.response) << "no answer within 20 s";
        EXPECT_GE(outcome.updates, 1);
        EXPECT_FALSE(outcome.response->Ok());
        EXPECT_EQ(outcome.response->status, 0);
        EXPECT_FALSE(outcome.response->error.empty());
    }
}

TEST_F(CurlHttpClientTest, AServerThatAnswersInPlainTextFailsTheTlsHandshake) {
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // Serving between updates lets the plain reply reach the client while it is waiting for the
    // server's part of the TLS handshake.
    Outcome outcome = Pump(client, Get(server.Url("https"), 5), 20, [&] { server.Serve(plain); });
    ASSERT_TRUE(outcome.response);
    // Shows that the failure came from a real connection, and that the client did not connect a
    // second time after it.
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_FALSE(outcome.response->Ok()) << "plain text must never pass for https";
    EXPECT_NE(outcome.response->body, "ok");
    EXPECT_FALSE(outcome.response->error.empty());
}

TEST_F(CurlHttpClientTest, ASilentServerTimesOutWithoutHoldingUpAnyFrame) {
    // Long enough that a busy machine's scheduling pause cannot pass for a blocked Update.
    const double timeout = 1.2;
    // Serve with no reply accepts the connection and holds it open, so TCP succeeds and the TLS
    // handshake gets no answer. That leaves the 1.2 s timeout to end the request, well before
    // Pump's 10 s limit.
    Outcome outcome = Pump(client, Get(server.Url("https"), timeout), 10, [&] { server.Serve(std::nullopt); });
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_FALSE(outcome.response->Ok());
    // Curl words it by the stage the clock ran out in: "Operation timed out ..." or, still in the
    // handshake, "SSL connection timeout".
    const std::string& error = outcome.response->error;
    EXPECT_TRUE(error.find("imed out") != std::string::npos || error.find("timeout") != std::string::npos)
        << error;
    EXPECT_GT(outcome.updates, 10) << "the wait is spread over many frames";
    // Half the timeout is 0.6 s: an Update that blocked until the 1.2 s ran out would exceed it
    // clearly.
    EXPECT_LT(outcome.longestUpdateSeconds, timeout / 2) << "one Update waited on the network";
}

TEST_F(CurlHttpClientTest, AbandonedTransfersDoNotCallBackAfterTheClientIsGone) {
    bool called = false;
    {
        // The inner scope destroys the client while its transfer is unfinished. Nothing accepts or
        // answers on the server side, so after one Update the request is still pending. The flag
        // lives outside the scope, so a callback made during destruction would be seen.
        CurlHttpClient shortLived;
        shortLived.Send(Get(server.Url("https"), 5), [&](const HttpResponse&) { called = true; });
        shortLived.Update();
        EXPECT_EQ(shortLived.PendingCount(), 1u);
    }
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace td
