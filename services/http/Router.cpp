#include "http/Router.h"

namespace sixdice::services {

namespace http = boost::beast::http;

HttpReply ErrorReply(unsigned status, std::string_view reason) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.body.assign(reason);
    reply.body += '\n';
    return reply;
}

void Router::Add(http::verb method, std::string path, Handler handler) {
    routes_[std::move(path)].emplace_back(method, std::move(handler));
}

HttpReply Router::Dispatch(const HttpRequest& request) const {
    const auto route = routes_.find(std::string(request.path));
    if (route == routes_.end()) {
        return ErrorReply(404, "no such path");
    }
    std::string allow;
    for (const auto& [method, handler] : route->second) {
        if (method == request.method) {
            return handler(request);
        }
        if (!allow.empty()) {
            allow += ", ";
        }
        allow += std::string(http::to_string(method));
    }
    HttpReply reply = ErrorReply(405, "method not allowed here");
    reply.allow = std::move(allow);
    return reply;
}

}  // namespace sixdice::services
