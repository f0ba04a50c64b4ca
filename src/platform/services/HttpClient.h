#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // For clients: fill in the outcome.
    void Complete(long responseCode, std::string text);
    void Fail(std::string error);
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}

private:
    std::string url_;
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
    void Poll() override;

private:
    std::vector<HttpRequestPtr> pending_;
};

// libcurl's multi interface. Only http and https addresses are fetched; redirects are not followed.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(long timeoutMs = 10000);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestPtr Get(std::string url) override;
    HttpRequestPtr PostForm(std::string url, const FormFields& fields) override;
    void Poll() override;
    size_t ActiveCount() const;

private:
    struct Transfer;
    HttpRequestPtr Start(std::string url, const FormFields* form);

    void* multi_;
    long timeoutMs_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace sixdice
