/*
 * Holds the process-wide choice of client, the outcome setters of a request, the offline client
 * and the shared JSON reply check. Clients create a request unfinished and later call one of the
 * three setters, each of which marks it done.
 */
#include "platform/services/HttpClient.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

HttpClient*& CurrentSlot() {
    static HttpClient* client = nullptr;
    return client;
}

}  // namespace

void HttpRequest::Complete(long responseCode, std::string text) {
    responseCode_ = responseCode;
    text_ = std::move(text);
    done_ = true;
}

void HttpRequest::CompleteOversized(long responseCode) {
    responseCode_ = responseCode;
    oversized_ = true;
    done_ = true;
}

void HttpRequest::Fail(std::string error) {
    networkError_ = true;
    error_ = std::move(error);
    done_ = true;
}

HttpClient& HttpClient::Current() {
    // With nothing installed, callers share one offline client, so the reference is always valid.
    if (CurrentSlot() == nullptr) {
        static OfflineHttpClient offline;
        return offline;
    }
    return *CurrentSlot();
}

void HttpClient::SetCurrent(HttpClient* client) {
    // Only the pointer is kept: the caller owns the client and must install another, or null,
    // before destroying it.
    CurrentSlot() = client;
}

HttpRequestPtr OfflineHttpClient::Get(std::string url) {
    pending_.push_back(std::make_shared<HttpRequest>(std::move(url)));
    return pending_.back();
}

HttpRequestPtr OfflineHttpClient::PostForm(std::string url, const FormFields&) {
    pending_.push_back(std::make_shared<HttpRequest>(std::move(url), "POST"));
    return pending_.back();
}

HttpRequestPtr OfflineHttpClient::PostJson(std::string url, std::string) {
    return PostForm(std::move(url), {});
}

void OfflineHttpClient::Poll() {
    // Emptying the queue first means each request is failed once and then released.
    for (const HttpRequestPtr& request : std::exchange(pending_, {})) {
        request->Fail("offline: no network in this run");
    }
}

std::optional<nlohmann::json> ReadJsonReply(const HttpRequest& request, std::string_view what) {
    const std::string name(what);
    if (request.IsNetworkError()) {
        Log::Error(name + ": no reply from " + request.Url() + ": " + request.Error());
        return std::nullopt;
    }
    if (request.IsOversized()) {
        Log::Error(name + ": the reply from " + request.Url() + " is too large; ignored");
        return std::nullopt;
    }
    // With exceptions turned off, bad text yields a discarded value. Valid JSON such as [1,2] is
    // rejected too, as it is no object. The status code is not examined, so a 404 with an object
    // body is returned.
    nlohmann::json parsed = nlohmann::json::parse(request.Text(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error(name + ": the reply from " + request.Url() + " is not a JSON object; ignored");
        return std::nullopt;
    }
    return parsed;
}

}  // namespace sixdice
