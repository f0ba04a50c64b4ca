/*
 * Compares a request's Origin header with the allowed list and writes the headers that let a
 * browser hand over the reply. The match is exact, so another scheme, port or letter case is
 * another origin.
 */
#include "http/Cors.h"

#include <algorithm>

namespace sixdice::services {

namespace http = boost::beast::http;

std::optional<std::string> CorsPolicy::AllowedOrigin(const http::request<http::string_body>& request) const {
    const auto origin = request.find(http::field::origin);
    if (origin == request.end() ||
        std::find(allowed_.begin(), allowed_.end(), origin->value()) == allowed_.end()) {
        return std::nullopt;
    }
    return std::string(origin->value());
}

bool CorsPolicy::IsPreflight(const http::request<http::string_body>& request) const {
    return request.method() == http::verb::options &&
           request.find(http::field::access_control_request_method) != request.end() &&
           AllowedOrigin(request).has_value();
}

void CorsPolicy::AddHeaders(http::response<http::string_body>& response, const std::string& origin,
                            bool preflight) {
    response.set(http::field::access_control_allow_origin, origin);
    // The reply depends on the origin, so a cache must not serve it to another one. This replaces
    // any Vary value set before.
    response.set(http::field::vary, "Origin");
    if (preflight) {
        response.set(http::field::access_control_allow_methods, "GET, POST");
        response.set(http::field::access_control_allow_headers, "Content-Type");
        // Seconds: the browser may reuse the preflight's answer for ten minutes.
        response.set(http::field::access_control_max_age, "600");
    }
}

}  // namespace sixdice::services
