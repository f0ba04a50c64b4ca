#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

namespace sixdice {

// Answers requests only when the test says so, and remembers what was asked.
class ScriptedHttpClient final : public HttpClient {
public:
    struct Sent {
        HttpRequestPtr request;
        FormFields form;
        std::string json;
    };

    HttpRequestPtr Get(std::string url) override { return Record(std::move(url), "GET", {}, {}); }
    HttpRequestPtr PostForm(std::string url, const FormFields& fields) override {
        return Record(std::move(url), "POST", fields, {});
    }
    HttpRequestPtr PostJson(std::string url, std::string json) override {
        return Record(std::move(url), "POST", {}, std::move(json));
    }
    void Poll() override {}

    // The value of a form field of a sent request, or nothing.
    static std::optional<std::string> Field(const Sent& sent, const std::string& name) {
        for (const auto& [key, value] : sent.form) {
            if (key == name) {
                return value;
            }
        }
        return std::nullopt;
    }
    // Requests to a URL ending in `suffix`, oldest first.
    std::vector<Sent*> To(const std::string& suffix) {
        std::vector<Sent*> found;
        for (Sent& s : sent) {
            const std::string& url = s.request->Url();
            if (url.size() >= suffix.size() &&
                url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found.push_back(&s);
            }
        }
        return found;
    }

    std::vector<HttpRequestPtr> requests;
    // A deque: references to earlier requests stay valid as more are sent.
    std::deque<Sent> sent;

private:
    HttpRequestPtr Record(std::string url, const char* method, FormFields form, std::string json) {
        requests.push_back(std::make_shared<HttpRequest>(std::move(url), method));
        sent.push_back({requests.back(), std::move(form), std::move(json)});
        return requests.back();
    }
};

}  // namespace sixdice
