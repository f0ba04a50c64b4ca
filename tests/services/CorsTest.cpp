/*
 * Checks over real HTTP which web origins the match maker and the relay let read their replies.
 * Requests builds one list of cases for a service, from its paths and the statuses expected of
 * them, and ExpectCors sends them and inspects status and headers. The same list serves servers
 * started with and without allowed origins, with `allowed` switching what a page at kPage should
 * see.
 */
#include "services/MatchMakerHarness.h"
#include "services/RelayHarness.h"

#include <gtest/gtest.h>

namespace sixdice::testing {
namespace {

const char* kPage = "https://play.example.org";

struct Request {
    const char* what;
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    int status;
    bool readable;  // the page may read the reply: the origin is echoed back
};

void ExpectCors(HttpClient& http, const std::vector<Request>& requests, const std::string& service) {
    for (const Request& r : requests) {
        const std::string contentType = r.method == "POST" ? "application/json" : "";
        // A POST carries an empty JSON object, which the chosen paths answer with 400, so error
        // replies are covered too.
        const HttpResult result =
            http.Send(r.method, r.path, contentType, r.method == "POST" ? "{}" : "", r.headers);
        SCOPED_TRACE(service + ": " + r.what);
        EXPECT_EQ(result.status, r.status);
        const auto allowed = result.headers.find("access-control-allow-origin");
        if (r.readable) {
            ASSERT_NE(allowed, result.headers.end());
            EXPECT_EQ(allowed->second, kPage);
            // Vary tells caches that the reply depends on the Origin header, so one origin's copy
            // is not served to another.
            EXPECT_EQ(result.headers.at("vary"), "Origin");
        } else {
            // Without the header a browser withholds the reply from the page. The request itself
            // is still answered with its usual status, which is why the status is checked apart
            // from readability.
            EXPECT_EQ(allowed, result.headers.end());
        }
    }
}

std::vector<Request> Requests(const std::string& getPath, int getStatus, const std::string& postPath,
                              int postStatus, bool allowed) {
    const std::map<std::string, std::string> page = {{"Origin", kPage}};
    const std::map<std::string, std::string> stranger = {{"Origin", "https://evil.example"}};
    // A browser sends such an OPTIONS request before a cross-origin POST of JSON, because that
    // content type is not one it may send unasked. An allowed origin gets 204; otherwise the
    // method is answered with 405.
    const std::map<std::string, std::string> preflight = {{"Origin", kPage},
                                                          {"Access-Control-Request-Method", "POST"},
                                                          {"Access-Control-Request-Headers", "content-type"}};
    return {
        {"a page's GET", "GET", getPath, page, getStatus, allowed},
        {"a page's POST", "POST", postPath, page, postStatus, allowed},
        {"a page's preflight", "OPTIONS", postPath, preflight, allowed ? 204 : 405, allowed},
        {"another origin's GET", "GET", getPath, stranger, getStatus, false},
        {"another origin's preflight",
         "OPTIONS",
         postPath,
         {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}},
         405,
         false},
        {"no origin at all", "GET", getPath, {}, getStatus, false},
    };
}

TEST(CorsTest, BothServicesLetOnlyTheGivenOriginsReadTheirReplies) {
    // The page's origin is given second, so this fails if only the first --allow-origin counts.
    MatchMakerServer server(StoreKind::Memory,
                            {"--allow-origin", "https://other.example", "--allow-origin", kPage});
    ASSERT_TRUE(server.Up());
    HttpClient serverHttp(server.Port());
    ExpectCors(serverHttp, Requests("/active-player-count", 200, "/check-in", 400, true), "sixdice-server");

    RelayServer relay({"--allow-origin", kPage});
    ASSERT_TRUE(relay.Up());
    // An unknown path is used on purpose: even a 404 must be readable by an allowed page.
    ExpectCors(relay.Http(), Requests("/nowhere", 404, "/match/list", 400, true), "sixdice-relay");
}

TEST(CorsTest, WithoutOriginsNoPageMayReadAReply) {
    MatchMakerServer server(StoreKind::Memory);
    ASSERT_TRUE(server.Up());
    HttpClient serverHttp(server.Port());
    ExpectCors(serverHttp, Requests("/active-player-count", 200, "/check-in", 400, false), "sixdice-server");
}

}  // namespace
}  // namespace sixdice::testing
