#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice::services {

// Cross-origin answers for web pages of the origins a service is given (--allow-origin): a browser shows
// a page of any other origin nothing of the reply. Without origins nothing changes.
class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> allowedOrigins = {}) : allowed_(std::move(allowedOrigins)) {}

    // The request's origin when it is one of the allowed, else nothing.
    std::optional<std::string> AllowedOrigin(
        const boost::beast::http::request<boost::beast::http::string_body>& request) const;
    // A browser's preflight (OPTIONS asking for a method) from an allowed origin: answered here.
    bool IsPreflight(const boost::beast::http::request<boost::beast::http::string_body>& request) const;
    // The headers that let the page of `origin` read the reply (and, for a preflight, send its request).
    static void AddHeaders(boost::beast::http::response<boost::beast::http::string_body>& response,
                           const std::string& origin, bool preflight);

private:
    std::vector<std::string> allowed_;
};

}  // namespace sixdice::services
