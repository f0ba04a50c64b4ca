/*
 * Finds the handler for a request by path, then method, and answers 404 or 405 itself when there
 * is none. Add wraps a plain handler as a deferred one, so Dispatch deals with a single kind.
 * Nothing locks routes_, so the routes must be in place before several threads dispatch.
 */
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
    AddDeferred(method, std::move(path),
                [handler = std::move(handler)](const HttpRequest& request, Responder respond) {
                    respond(handler(request));
                });
}

void Router::AddDeferred(http::verb method, std::string path, DeferredHandler handler) {
    // A repeated path and method is appended, not replaced; Dispatch takes the first match.
    routes_[std::move(path)].emplace_back(method, std::move(handler));
}

void Router::Dispatch(const HttpRequest& request, Responder respond) const {
    const auto route = routes_.find(std::string(request.path));
    if (route == routes_.end()) {
        respond(ErrorReply(404, "no such path"));
        return;
    }
    // Gathered during the search: DELETE on a path with GET and POST yields "GET, POST", in the
    // order added.
    std::string allow;
    for (const auto& [method, handler] : route->second) {
        if (method == request.method) {
            handler(request, std::move(respond));
            return;
        }
        if (!allow.empty()) {
            allow += ", ";
        }
        allow += std::string(http::to_string(method));
    }
    HttpReply reply = ErrorReply(405, "method not allowed here");
    reply.allow = std::move(allow);
    respond(std::move(reply));
}

bool Router::Has(std::string_view path) const {
    return routes_.contains(std::string(path));
}

std::vector<std::string> Router::Paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, handlers] : routes_) {
        paths.push_back(path);
    }
    return paths;
}

}  // namespace sixdice::services
