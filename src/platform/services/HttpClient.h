#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FrameTask.h"

namespace sixdice {

// One web request. It completes during HttpClient::Poll, which the frame loop calls once a frame, so
// a task waits for it with `co_await WaitFor(*request)`.
class HttpRequest : public AsyncOperation {
public:
    bool IsDone() const override { return done_; }
    // No answer at all: refused, unreachable, timed out, malformed address. An HTTP error status is
    // an answer and is not a network error.
    bool IsNetworkError() const { return networkError_; }
    long ResponseCode() const { return responseCode_; }
    const std::string& Text() const { return text_; }
    const std::string& Error() const { return error_; }
    const std::string& Url() const { return url_; }
    // "GET" or "POST".
    const std::string& Method() const { return method_; }
    // The reply went over the client's size limit and was thrown away; Text() is empty.
    bool IsOversized() const { return oversized_; }

    // For clients: fill in the outcome.
    void Complete(long responseCode, std::string text);
    void CompleteOversized(long responseCode);
    void Fail(std::string error);
    explicit HttpRequest(std::string url, std::string method = "GET")
        : url_(std::move(url)), method_(std::move(method)) {}

private:
    std::string url_;
    std::string method_;
    bool oversized_ = false;
    bool done_ = false;
    bool networkError_ = false;
    long responseCode_ = 0;
    std::string text_;
    std::string error_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

// HTTP GET and form POST, polled from the main loop: no threads in the game.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpRequestPtr Get(std::string url) = 0;
    virtual HttpRequestPtr PostForm(std::string url, const FormFields& fields) = 0;
    // A POST whose body is JSON text (Content-Type: application/json).
    virtual HttpRequestPtr PostJson(std::string url, std::string json) = 0;
    // Moves transfers along and completes finished requests.
    virtual void Poll() = 0;

    // The client the game uses; an offline one until the app installs a real one.
    static HttpClient& Current();
    static void SetCurrent(HttpClient* client);
};

// Every request fails with a network error at the next Poll, for headless runs without a network.
class OfflineHttpClient final : public HttpClient {
public:
    HttpRequestPtr Get(std::string url) override;
    HttpRequestPtr PostForm(std::string url, const FormFields& fields) override;
    HttpRequestPtr PostJson(std::string url, std::string json) override;
    void Poll() override;

private:
    std::vector<HttpRequestPtr> pending_;
};

// libcurl's multi interface. Only http and https addresses are fetched; redirects are not followed.
// Every service reply the game reads is small: a longer one is cut off and completes as oversized.
class CurlHttpClient final : public HttpClient {
public:
    static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

    explicit CurlHttpClient(long timeoutMs = 10000, std::size_t maxReplyBytes = MAX_REPLY_BYTES);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestPtr Get(std::string url) override;
    HttpRequestPtr PostForm(std::string url, const FormFields& fields) override;
    HttpRequestPtr PostJson(std::string url, std::string json) override;
    void Poll() override;
    size_t ActiveCount() const;

private:
    struct Transfer;
    HttpRequestPtr Start(std::string url, std::unique_ptr<Transfer> transfer, const char* method);

    void* multi_;
    long timeoutMs_;
    std::size_t maxReplyBytes_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// The client that reaches the network here: libcurl on the desktop, the browser's own in a page.
std::unique_ptr<HttpClient> CreateNetworkHttpClient();

// The JSON object of a completed reply, or nothing with the error logged: a network error, an
// oversized reply or a body that is not a JSON object. `what` names the reply in the log.
std::optional<nlohmann::json> ReadJsonReply(const HttpRequest& request, std::string_view what);

}  // namespace sixdice
