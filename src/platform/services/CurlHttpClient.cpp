/*
 * Runs web requests on one libcurl multi handle without blocking. Get, PostForm and PostJson each
 * prepare a Transfer and hand it to Start, which configures the curl handle and parks the transfer
 * in transfers_. Poll then drives them all, copies each outcome into its HttpRequest and drops the
 * transfer. The caller shares ownership of the request, so the result outlives the transfer.
 */
#include "platform/services/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

struct ReplyBody {
    std::string text;
    std::size_t limit = 0;
    bool oversized = false;
};

// Past the limit the transfer is aborted: a service never needs more, and memory stays bounded.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    // A total exactly at the limit still fits. With a limit of 65536 and 65000 bytes held, a chunk
    // of 1000 would make 66000, so nothing is appended. Returning 0 for a non-empty chunk makes
    // libcurl end the transfer with a write error.
    auto* body = static_cast<ReplyBody*>(user);
    if (body->text.size() + size * count > body->limit) {
        body->oversized = true;
        return 0;
    }
    body->text.append(data, size * count);
    return size * count;
}

// A transfer owns its curl handle.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

}  // namespace

std::unique_ptr<HttpClient> CreateNetworkHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

struct CurlHttpClient::Transfer {
    // Null when libcurl cannot create a handle; Start checks for that and fails the request.
    std::unique_ptr<CURL, EasyDeleter> easy{curl_easy_init()};
    HttpRequestPtr request;
    ReplyBody body;
    // Lives here because libcurl keeps only a pointer to the body, which must stay valid until the
    // transfer ends.
    std::string postFields;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() { curl_slist_free_all(headers); }
};

CurlHttpClient::CurlHttpClient(long timeoutMs, std::size_t maxReplyBytes)
    : multi_(nullptr), timeoutMs_(timeoutMs), maxReplyBytes_(maxReplyBytes) {
    // The static runs the global setup once per process and remembers the result, so later clients
    // see the same failure. multi_ then stays null, which makes Start fail each request and Poll
    // do nothing.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        Log::Error("The HTTP library could not start; web requests will fail");
        return;
    }
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& transfer : transfers_) {
        // Handles leave the multi handle before they are freed, and the multi handle goes last.
        // Failing the request marks it done, so a task still holding it does not wait forever.
        curl_multi_remove_handle(multi, transfer->easy.get());
        transfer->request->Fail("cancelled");
    }
    transfers_.clear();
    if (multi != nullptr) {
        curl_multi_cleanup(multi);
    }
}

HttpRequestPtr CurlHttpClient::Get(std::string url) {
    return Start(std::move(url), std::make_unique<Transfer>(), "GET");
}

HttpRequestPtr CurlHttpClient::PostForm(std::string url, const FormFields& fields) {
    auto transfer = std::make_unique<Transfer>();
    if (CURL* easy = transfer->easy.get()) {
        for (const auto& [name, value] : fields) {
            // Escaping keeps separators inside a value apart from those between fields: the pair
            // "a b" and "1&2" becomes a%20b=1%262. A failed escape returns null and is written as
            // empty text.
            char* n = curl_easy_escape(easy, name.c_str(), static_cast<int>(name.size()));
            char* v = curl_easy_escape(easy, value.c_str(), static_cast<int>(value.size()));
            if (!transfer->postFields.empty()) {
                transfer->postFields += '&';
            }
            transfer->postFields += std::string(n ? n : "") + "=" + (v ? v : "");
            curl_free(n);
            curl_free(v);
        }
    }
    return Start(std::move(url), std::move(transfer), "POST");
}

HttpRequestPtr CurlHttpClient::PostJson(std::string url, std::string json) {
    auto transfer = std::make_unique<Transfer>();
    transfer->postFields = std::move(json);
    transfer->headers = curl_slist_append(nullptr, "Content-Type: application/json");
    return Start(std::move(url), std::move(transfer), "POST");
}

HttpRequestPtr CurlHttpClient::Start(std::string url, std::unique_ptr<Transfer> transfer,
                                     const char* method) {
    auto request = std::make_shared<HttpRequest>(url, method);
    auto* multi = static_cast<CURLM*>(multi_);
    transfer->request = request;
    // The request comes back already done, without waiting for a Poll, and the transfer is freed
    // on return.
    if (multi == nullptr || !transfer->easy) {
        request->Fail("the HTTP library is not available");
        return request;
    }
    CURL* easy = transfer->easy.get();
    if (std::string_view(method) == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postFields.c_str());
        // The explicit size lets libcurl send the body without measuring it as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->postFields.size()));
    }
    if (transfer->headers != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    transfer->body.limit = maxReplyBytes_;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // A service reply never makes us fetch a file or another scheme.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore completes as an ordinary answer, with its 3xx code.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_);
    // Connecting gets at most 5 seconds of the total: 10000 ms gives 5000, while 3000 ms gives
    // 3000.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs_, 5000L));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    // Lets Poll get from a curl handle back to its Transfer. The address stays valid when
    // transfers_ grows, since only the unique_ptr moves.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        request->Fail("could not start the request");
        return request;
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

void CurlHttpClient::Poll() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (multi == nullptr || transfers_.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    // Several transfers can finish in one call, so the queue is drained.
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        curl_multi_remove_handle(multi, easy);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        // Tested before the result, because the deliberate abort in AppendBody would otherwise be
        // reported as a network error.
        if (transfer->body.oversized) {
            transfer->request->CompleteOversized(code);
        } else if (message->data.result == CURLE_OK) {
            transfer->request->Complete(code, std::move(transfer->body.text));
        } else {
            // libcurl may leave the buffer empty; its general text for the result code is used
            // then.
            const std::string detail = transfer->error[0] != '\0' ? std::string(transfer->error)
                                                                  : curl_easy_strerror(message->data.result);
            transfer->request->Fail(detail);
        }
        // Destroys the Transfer and its curl handle, so neither may be used after this.
        std::erase_if(transfers_,
                      [transfer](const std::unique_ptr<Transfer>& t) { return t.get() == transfer; });
    }
}

size_t CurlHttpClient::ActiveCount() const {
    return transfers_.size();
}

}  // namespace sixdice
