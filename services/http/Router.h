#pragma once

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
    std::string_view contentType;
    std::string_view body;
};

struct HttpReply {
    unsigned status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string allow;  // the Allow header of a 405
};

// A one-line plain-text reply for a refused request.
HttpReply ErrorReply(unsigned status, std::string_view reason);

// Routes a request by exact path, then by method; an unknown path is 404, a known path asked with
// another method 405.
class Router {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    void Add(boost::beast::http::verb method, std::string path, Handler handler);
    HttpReply Dispatch(const HttpRequest& request) const;

private:
    std::unordered_map<std::string, std::vector<std::pair<boost::beast::http::verb, Handler>>> routes_;
};

}  // namespace sixdice::services
