/*
 * Runs the HTTP client against a real web server on loopback and checks the address type next to
 * it. A request is returned at once and makes progress while its client is polled, so the tests
 * start requests, poll until they are done, and then read the outcome. Three outcomes are kept
 * apart: an answer with any status, a network error, and a reply that is too large. The offline
 * client follows the same order of calls but ends its request in failure.
 */
#include "platform/services/HttpClient.h"
#include "platform/services/Url.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace sixdice {
namespace {

// A web server on loopback for the length of one test.
class LoopbackServer {
public:
    // Routes are registered before the thread starts, so the server does not see them change while
    // it handles requests.
    LoopbackServer() {
        server_.Get("/api/json/utc/now", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"dayOfTheWeek":"Wednesday"})", "application/json");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        server_.Post("/check-in", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_param_value("deviceId") + "|" + request.get_param_value("name"),
                                 "text/plain");
        });
        server_.Post("/match/create", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
        });
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            // One byte over the limit, the smallest reply that must be refused.
            response.set_content(std::string(CurlHttpClient::MAX_REPLY_BYTES + 1, 'x'), "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            // Longer than the 500 given to the client in the time-out test, yet short enough not
            // to hold up the server's shutdown for long.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("late", "text/plain");
        });
        // The system picks a free port, so tests can run side by side. Binding before the thread
        // starts means the port is known when Url needs it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server loop runs, so that neither a request nor the destructor's stop
        // can come before it.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        // Stopping makes the listening call return, without which the join would wait forever. The
        // join is needed because destroying a running std::thread ends the program.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Polls as the frame loop would, for at most thirty seconds (only a broken build takes that long).
void PollUntilDone(HttpClient& client, const HttpRequest& request) {
    // A steady clock is not moved by changes to the system time. Running out of time is not
    // reported here, so callers check IsDone afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(HttpClientTest, GetAndFormPostReachTheServer) {
    LoopbackServer server;
    CurlHttpClient client;
    const HttpRequestPtr get = client.Get(server.Url("/api/json/utc/now"));
    const HttpRequestPtr post =
        client.PostForm(server.Url("/check-in"), {{"deviceId", "a&b=c"}, {"name", "Zoë"}});
    EXPECT_FALSE(get->IsDone());  // nothing completes outside Poll
    // Poll serves the client as a whole, so the post can move on during this wait too.
    PollUntilDone(client, *get);
    PollUntilDone(client, *post);
    ASSERT_TRUE(get->IsDone());
    EXPECT_FALSE(get->IsNetworkError());
    EXPECT_EQ(get->ResponseCode(), 200);
    EXPECT_EQ(get->Text(), R"({"dayOfTheWeek":"Wednesday"})");
    ASSERT_TRUE(post->IsDone());
    EXPECT_EQ(post->Text(), "a&b=c|Zoë");  // fields are escaped on the way out
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST(HttpClientTest, AnErrorStatusIsAnAnswerNotANetworkError) {
    LoopbackServer server;
    CurlHttpClient client;
    const HttpRequestPtr request = client.Get(server.Url("/missing"));
    PollUntilDone(client, *request);
    EXPECT_FALSE(request->IsNetworkError());
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->Text(), "not here");
}

TEST(HttpClientTest, UnreachableOrForbiddenAddressesFailAsNetworkErrors) {
    std::string closedPort;
    {
        // The server lives just long enough to give out a port; after this block nothing of the
        // test listens there and a connection is refused.
        LoopbackServer gone;
        closedPort = gone.Url("/api/json/utc/now");
    }
    CurlHttpClient client(2000);
    // curl is able to read local files through file addresses, so the second case shows that the
    // client itself turns them down.
    for (const std::string& url : {closedPort, std::string("file:///etc/passwd"), std::string("not a url")}) {
        const HttpRequestPtr request = client.Get(url);
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->IsDone()) << url;
        EXPECT_TRUE(request->IsNetworkError()) << url;
        EXPECT_FALSE(request->Error().empty()) << url;
        EXPECT_TRUE(request->Text().empty()) << url;
    }
}

TEST(HttpClientTest, JsonPostsCarryTheirTypeAndRepliesOverTheLimitOrLateAreRefused) {
    LoopbackServer server;
    CurlHttpClient client(500);
    // The route echoes the content type and the body, which lets one reply prove both.
    const HttpRequestPtr json = client.PostJson(server.Url("/match/create"), R"({"name":"n"})");
    const HttpRequestPtr huge = client.Get(server.Url("/huge"));
    const HttpRequestPtr slow = client.Get(server.Url("/slow"));
    for (const HttpRequestPtr& request : {json, huge, slow}) {
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->IsDone());
    }
    EXPECT_EQ(json->Method(), "POST");
    EXPECT_EQ(json->Text(), R"(application/json|{"name":"n"})");
    EXPECT_TRUE(huge->IsOversized());
    EXPECT_FALSE(huge->IsNetworkError());
    // The part that did arrive is dropped, so a caller cannot mistake a cut-off reply for a whole
    // one.
    EXPECT_TRUE(huge->Text().empty());
    EXPECT_FALSE(ReadJsonReply(*huge, "Huge").has_value());
    EXPECT_TRUE(slow->IsNetworkError()) << "the request's time-out";
    // This request succeeded, but its echoed text starts with the content type and is therefore
    // not JSON.
    EXPECT_FALSE(ReadJsonReply(*json, "NotJson").has_value());
}

TEST(UrlTest, PartsDefaultPortsAndAppendedPaths) {
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        // The expected text shows the normal form: a default port is left out, another port is
        // kept, and an empty path becomes a slash.
        const char* written;
    } cases[] = {
        {"http://example.org", "http", "example.org", 80, "http://example.org/"},
        {"https://example.org:443/a/", "https", "example.org", 443, "https://example.org/a/"},
        {"http://127.0.0.1:8080/api/", "http", "127.0.0.1", 8080, "http://127.0.0.1:8080/api/"},
        {"ws://127.0.0.1:9/", "ws", "127.0.0.1", 9, "ws://127.0.0.1:9/"},
    };
    for (const auto& c : cases) {
        const std::optional<Url> url = Url::Parse(c.text);
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->Scheme(), c.scheme);
        EXPECT_EQ(url->Host(), c.host);
        EXPECT_EQ(url->EffectivePort(), c.port);
        EXPECT_EQ(url->ToString(), c.written);
    }
    for (const char* bad : {"", "example.org", "file:///etc/passwd", "ftp://example.org/", "http://"}) {
        EXPECT_FALSE(Url::Parse(bad).has_value()) << bad;
    }
    Url https = *Url::Parse("https://example.org/");
    // 80 is the default for http but not for https, so it has to be written out; 443 below
    // disappears again.
    https.SetPort(80);
    EXPECT_EQ(https.ToString(), "https://example.org:80/") << "a port set by hand is kept";
    https.SetPort(443);
    EXPECT_EQ(https.ToString(), "https://example.org/");
    EXPECT_EQ(Url::Parse("http://h/api/")->Append("check-in").ToString(), "http://h/api/check-in");
    EXPECT_EQ(Url::Parse("http://h/api/")->Append("a b?c").ToString(), "http://h/api/a%20b%3fc")
        << "a path cannot smuggle in a query";
}

TEST(HttpClientTest, OfflineClientFailsEveryRequestAtTheNextPoll) {
    OfflineHttpClient client;
    const HttpRequestPtr request = client.PostForm("http://example.org/check-in", {{"a", "b"}});
    // Failing inside PostForm would surprise callers that expect a request to be pending until the
    // next poll.
    EXPECT_FALSE(request->IsDone());
    client.Poll();
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(&HttpClient::Current(), &HttpClient::Current());
}

}  // namespace
}  // namespace sixdice
