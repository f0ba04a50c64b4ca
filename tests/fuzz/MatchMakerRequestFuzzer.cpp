// Requests to the match-maker as its HTTP sessions hand them over, one store for the whole input so that
// check-ins pair and later requests meet the matches earlier ones made. Each line is one request: its
// first byte picks the route, the rest is the form body.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "matchmaker/MatchMakerService.h"
#include "matchmaker/MemoryMatchStore.h"
#include "net/MatchMakerTypes.h"

namespace {

namespace http = boost::beast::http;

struct Route {
    http::verb method;
    std::string_view path;
};

constexpr std::array<Route, 9> kRoutes = {{
    {http::verb::post, "/check-in"},
    {http::verb::post, "/flag-ready"},
    {http::verb::post, "/leave-match"},
    {http::verb::get, "/"},
    {http::verb::get, "/active-player-count"},
    {http::verb::get, "/api/json/utc/now"},
    {http::verb::get, "/check-in"},
    {http::verb::post, "/"},
    {http::verb::post, "/no-such-path"},
}};

constexpr std::array<unsigned, 7> kStatuses = {200, 400, 403, 404, 405, 409, 429};

void Serve(const sixdice::services::MatchMakerService& service, std::string_view line) {
    if (line.empty()) {
        return;
    }
    const Route& route = kRoutes[static_cast<unsigned char>(line.front()) % kRoutes.size()];
    const sixdice::services::HttpRequest request{route.method, route.path, line.substr(1),
                                                 boost::asio::ip::address_v4::loopback()};
    std::optional<sixdice::services::HttpReply> reply;
    service.Routes().Dispatch(request, [&](sixdice::services::HttpReply answer) {
        if (reply) {
            std::abort();
        }
        reply = std::move(answer);
    });
    // The memory store answers on the calling thread, and nothing it is asked makes it unavailable.
    if (!reply) {
        std::abort();
    }
    bool known = false;
    for (const unsigned status : kStatuses) {
        known = known || reply->status == status;
    }
    if (!known || (reply->status == 405 && reply->allow.empty())) {
        std::abort();
    }
    if (reply->status != 200) {
        return;
    }
    const nlohmann::json body = nlohmann::json::parse(reply->body, nullptr, false);
    if (!body.is_object()) {
        std::abort();
    }
    // What the service says about a match, the game must be able to read.
    const bool matchReply = route.path == "/check-in" || route.path == "/flag-ready";
    if (matchReply && !sixdice::MatchMakerPotentialMatch::FromJson(body)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sixdice::services::MatchStoreOptions storeOptions;
    storeOptions.expiry = std::chrono::minutes(1);
    // The store reserves room for its cap up front; no input of the fuzzer's length can fill this one.
    storeOptions.maxRecords = 4096;
    sixdice::services::MemoryMatchStore store(storeOptions);
    sixdice::services::MatchMakerOptions serviceOptions;
    serviceOptions.serverVersion = "fuzz";
    const sixdice::services::MatchMakerService service(store, serviceOptions);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        Serve(service, input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return 0;
}
