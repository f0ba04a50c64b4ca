#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/verb.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sixdice::services {

struct HttpRequest {
    boost::beast::http::verb method;
    std::string_view path;  // the target without its query
    std::string_view body;
    boost::asio::ip::address remote;  // the peer's address
};

struct HttpReply {
    unsigned status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string allow;          // the Allow header of a 405
    int retryAfterSeconds = 0;  // a Retry-After header when above 0
};

// A one-line plain-text reply for a refused request.
HttpReply ErrorReply(unsigned status, std::string_view reason);

// Takes a handler's reply; may be called from any thread, once.
using Responder = std::function<void(HttpReply)>;

// Routes a request by exact path, then by method; an unknown path is 404, a known path asked with
// another method 405.
class Router {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // Answers later through the responder; the request's texts are valid only during the call.
    using DeferredHandler = std::function<void(const HttpRequest&, Responder)>;

    void Add(boost::beast::http::verb method, std::string path, Handler handler);
    void AddDeferred(boost::beast::http::verb method, std::string path, DeferredHandler handler);
    void Dispatch(const HttpRequest& request, Responder respond) const;
    bool Has(std::string_view path) const;
    std::vector<std::string> Paths() const;

private:
    std::unordered_map<std::string, std::vector<std::pair<boost::beast::http::verb, DeferredHandler>>>
        routes_;
};

}  // namespace sixdice::services
