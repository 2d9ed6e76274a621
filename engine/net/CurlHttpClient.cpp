/*
 * Runs HTTP requests through libcurl's multi interface, bound at run time with dlopen. Send checks
 * and configures a request, then either adds it to the multi handle or queues a failure in
 * `ready`. Update drives the running transfers, turns the finished ones into responses and calls
 * the callbacks last, so a callback never runs inside Send. All of it shares one Impl without
 * locking, so calls must come from one thread.
 */
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

// libcurl and the TLS, Kerberos and LDAP libraries it brings are loaded at the first request, not
// at every start: most sessions send nothing. decltype only names the functions; nothing links them.
struct CurlLibrary {
    // True only when the library opened and all the pointers below were found; Send tests it
    // before it touches one of them.
    bool loaded = false;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
};

// F is deduced from the member's own type, so the cast always matches the pointer it fills. A
// missing symbol leaves null there and returns false, which ends the && chain in LoadCurl.
template <typename F>
bool Bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

CurlLibrary LoadCurl() {
    CurlLibrary curl;
    // RTLD_NOW resolves undefined symbols here, so a broken dependency fails at this call and not
    // in the middle of a transfer. RTLD_LOCAL keeps curl's symbols out of the lookup of libraries
    // loaded later.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Log::Error("Http: libcurl cannot be loaded ({}); every request will fail", ::dlerror());
        return curl;
    }
    // Kept loaded for the process's life: curl's TLS state must not be unmapped under it.
    curl.loaded = Bind(library, curl.global_init, "curl_global_init") &&
                  Bind(library, curl.easy_strerror, "curl_easy_strerror") &&
                  Bind(library, curl.easy_init, "curl_easy_init") && Bind(library, curl.easy_cleanup, "curl_easy_cleanup") &&
                  Bind(library, curl.easy_setopt, "curl_easy_setopt") &&
                  Bind(library, curl.easy_getinfo, "curl_easy_getinfo") &&
                  Bind(library, curl.slist_append, "curl_slist_append") &&
                  Bind(library, curl.slist_free_all, "curl_slist_free_all") &&
                  Bind(library, curl.multi_init, "curl_multi_init") &&
                  Bind(library, curl.multi_cleanup, "curl_multi_cleanup") &&
                  Bind(library, curl.multi_add_handle, "curl_multi_add_handle") &&
                  Bind(library, curl.multi_remove_handle, "curl_multi_remove_handle") &&
                  Bind(library, curl.multi_perform, "curl_multi_perform") &&
                  Bind(library, curl.multi_info_read, "curl_multi_info_read");
    if (!curl.loaded) {
        Log::Error("Http: libcurl lacks a function this client calls; every request will fail");
        return curl;
    }
    const CURLcode result = curl.global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) Log::Error("Http: curl_global_init failed: {}", curl.easy_strerror(result));
    return curl;
}

// curl_global_init is not thread-safe; the frame thread sends the first request.
const CurlLibrary& Curl() {
    // The static makes the load happen once, at the first call. A failed load is kept too: later
    // calls see loaded == false and do not try again.
    static const CurlLibrary curl = LoadCurl();
    return curl;
}

// Rounds up and never gives less than 1, because curl reads a timeout of 0 as "use the default" or
// "no limit". So 2.5 s gives 2500, and 0.0004 s gives 1 instead of 0.
long Millis(double seconds) { return static_cast<long>(std::max(1.0, std::ceil(seconds * 1000.0))); }

}  // namespace

struct CurlHttpClient::Impl {
    // One request in flight. Curl keeps raw pointers to this object, its error buffer and its
    // body, so it lives behind a unique_ptr: the address stays put while the `running` vector
    // grows or shrinks.
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string requestBody;  // curl reads it in place while the transfer runs
        std::string responseBody;
        std::size_t limit = 0;
        bool tooLarge = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        std::function<void(const HttpResponse&)> done;

        // The easy handle goes first because it still refers to the header list. A handle that was
        // added to the multi handle must be removed from it before this runs.
        ~Transfer() {
            if (easy) Curl().easy_cleanup(easy);
            if (headers) Curl().slist_free_all(headers);
        }
    };
    struct Finished {
        std::function<void(const HttpResponse&)> done;
        HttpResponse response;
    };

    CurlHttpOptions options;
    CURLM* multi = nullptr;
    // Holds exactly the transfers that were added to `multi`; both change together in Send, Update
    // and the destructor.
    std::vector<std::unique_ptr<Transfer>> running;
    std::vector<Finished> ready;  // delivered by the next Update

    // Curl calls this for each piece of the body, during multi_perform. Returning anything but the
    // number of bytes offered makes curl abort the transfer.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // Checked before appending, so the stored body never exceeds the limit; exactly the limit
        // is still accepted. With a limit of 1048576 and 1048000 bytes held, a piece of 1000 is
        // refused.
        if (transfer->responseBody.size() + bytes > transfer->limit) {
            transfer->tooLarge = true;
            return 0;  // curl ends the transfer with a write error
        }
        transfer->responseBody.append(data, bytes);
        return bytes;
    }

    // Each option is set only if the ones before it succeeded, and false means the transfer must
    // not be started. `request` may die after Send: curl copies the URL, the user agent and the
    // header lines, while the body is copied into the Transfer below.
    bool Configure(Transfer& t, const HttpRequest& request) {
        CURL* e = t.easy;
        // Zero, negative and NaN timeouts all fall back to 10 seconds.
        const double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 10.0;
        bool ok = Curl().easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
        ok = ok && Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
#else
        ok = ok && Curl().easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS)) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS)) == CURLE_OK;
#endif
        // A redirect is not followed; its 3xx status reaches the callback as a completed exchange
        // for which Ok() is false.
        ok = ok && Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(timeout)) == CURLE_OK;
        // The connect phase gets the smaller limit: a request of 5 s with a connect option of 10 s
        // gives 5000 ms for both.
        ok = ok && Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                                    Millis(std::min(timeout, options.connectTimeoutSeconds))) == CURLE_OK;
        // Stops curl from using signals for its timeouts, since signals act on the whole process.
        ok = ok && Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str()) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
        ok = ok && Curl().easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
        if (!options.caBundlePath.empty())
            ok = ok && Curl().easy_setopt(e, CURLOPT_CAINFO, options.caBundlePath.c_str()) == CURLE_OK;

        for (auto& [name, value] : request.headers) {
            curl_slist* more = Curl().slist_append(t.headers, (name + ": " + value).c_str());
            // A failed append leaves the old list intact and still owned by t.headers, so the
            // destructor frees it.
            if (!more) return false;
            t.headers = more;
        }
        if (t.headers) ok = ok && Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK;

        if (request.method == "POST") {
            // CURLOPT_POSTFIELDS stores only the pointer, so the copy must be made before data()
            // is taken and must not change until the transfer ends.
            t.requestBody = request.body;
            ok = ok && Curl().easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
            ok = ok && Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data()) == CURLE_OK;
            // With the size given, curl does not look for a terminating zero, so the body may
            // contain zero bytes.
            ok = ok && Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                        static_cast<curl_off_t>(t.requestBody.size())) == CURLE_OK;
        } else {
            ok = ok && Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        }
        return ok;
    }

    // Turns a finished transfer into a response and moves the body out of it, so call it once per
    // transfer. The status is filled in on failure as well: an answer cut off for its length can
    // carry 200 together with an error, and Ok() is then false.
    HttpResponse Outcome(Transfer& t, CURLcode code) const {
        HttpResponse response;
        long status = 0;
        Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        if (code == CURLE_OK) {
            response.body = std::move(t.responseBody);
        } else if (t.tooLarge) {
            response.error = fmt::format("the answer is longer than {} bytes", t.limit);
        } else {
            // The buffer holds curl's detailed message when there is one; the general text for the
            // code is the fallback.
            response.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : Curl().easy_strerror(code);
        }
        return response;
    }
};

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
}

// The order matters to libcurl: take the easy handles out of the multi handle, free them by
// clearing `running`, then free the multi handle.
CurlHttpClient::~CurlHttpClient() {
    for (auto& transfer : _impl->running)
        if (_impl->multi) Curl().multi_remove_handle(_impl->multi, transfer->easy);
    _impl->running.clear();
    if (_impl->multi) Curl().multi_cleanup(_impl->multi);
}

void CurlHttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    TD_ASSERT(done, "Send needs a callback; the answer is delivered through it");
    // Queues the failure for the next Update instead of calling back here. It takes `done` by
    // reference and moves from it, so `done` must hold the callback when this is called, and it
    // can be used only once.
    auto fail = [&](std::string error) {
        Log::Warning("Http: {}", error);
        _impl->ready.push_back(Impl::Finished{std::move(done), HttpResponse{0, {}, std::move(error)}});
    };
    if (std::string refusal = RefusalReason(request); !refusal.empty()) return fail(std::move(refusal));
    if (!Curl().loaded) return fail("no transfer engine (libcurl is not loaded)");
    // Created with the first accepted request and then shared by the later ones. If creation
    // fails, the next Send tries again.
    if (!_impl->multi && !(_impl->multi = Curl().multi_init())) return fail("no transfer engine (curl_multi_init failed)");

    auto transfer = std::make_unique<Impl::Transfer>();
    transfer->limit = _impl->options.maxResponseBytes;
    transfer->done = std::move(done);
    transfer->easy = Curl().easy_init();
    // The order of the tests matters: Configure needs a valid handle, and adding comes last so
    // that curl sees only a fully configured transfer.
    if (!transfer->easy || !_impl->Configure(*transfer, request) ||
        Curl().multi_add_handle(_impl->multi, transfer->easy) != CURLM_OK) {
        // The callback had moved into the transfer; `fail` reads it from `done`, so it has to come
        // back first.
        done = std::move(transfer->done);
        return fail(fmt::format("could not set up the request to '{}'", request.url));
    }
    _impl->running.push_back(std::move(transfer));
}

void CurlHttpClient::Update() {
    // Answers queued before this frame go out now; ones queued by callbacks wait for the next.
    auto ready = std::move(_impl->ready);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
    // can push into it.
    _impl->ready.clear();

    if (_impl->multi && !_impl->running.empty()) {
        int stillRunning = 0;
        // Does what can be done now and returns without waiting for the network. Write runs inside
        // this call.
        Curl().multi_perform(_impl->multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(_impl->multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Handle and result are copied out first, because removing the handle from the multi
            // handle invalidates the message.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(_impl->running.begin(), _impl->running.end(),
                                   [easy](const auto& t) { return t->easy == easy; });
            if (it == _impl->running.end()) continue;
            Curl().multi_remove_handle(_impl->multi, easy);
            // Ownership leaves the vector before the erase. The transfer is then freed at the end
            // of this pass, after its handle was removed and its outcome read.
            std::unique_ptr<Impl::Transfer> transfer = std::move(*it);
            _impl->running.erase(it);
            ready.push_back(Impl::Finished{std::move(transfer->done), _impl->Outcome(*transfer, code)});
        }
    }

    // Runs after `running` and the multi handle are settled, so a callback may call Send. Earlier
    // failures are delivered first, then the transfers that ended in this call.
    for (auto& finished : ready) finished.done(finished.response);
}

// Answers being delivered are already out of both lists, so a callback does not count its own
// request.
std::size_t CurlHttpClient::PendingCount() const { return _impl->running.size() + _impl->ready.size(); }

}  // namespace td
