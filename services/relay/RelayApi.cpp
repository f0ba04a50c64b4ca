/*
 * Turns JSON requests under /match/ into calls on the relay registry, and the outcomes back into
 * JSON. Each route's handler is wrapped by JsonHandler, which parses the body, lends it to the
 * handler as Fields and has the last word on the reply: an error kept in Fields replaces whatever
 * the handler returned. A handler therefore reads its fields first, stops if one failed, and only
 * then calls the registry. A request that does not read gets a 400; one the registry turns down
 * gets a JSON body with success false and a text.
 */
#include "relay/RelayApi.h"

#include "http/WallClock.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <functional>
#include <limits>

namespace sixdice::services {

namespace http = boost::beast::http;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxTextBytes = 128;
constexpr int kMaxPageSize = 100;

// Reads a request's fields by type; the first problem is kept as the 400 reason.
class Fields {
public:
    // Keeps a reference to the body, so a Fields must not outlive it; JsonHandler holds both as
    // locals of one call.
    Fields(const Json& body, std::string peer) : body_(body), peer_(std::move(peer)) {}

    const std::string& Error() const { return error_; }
    // The address the request came from.
    const std::string& Peer() const { return peer_; }

    // The limit counts bytes, not characters, and an empty string passes. After an earlier error
    // this returns an empty string without looking, so a handler can read its fields in a row and
    // check Error() once.
    std::string Text(const char* name, std::size_t maxBytes, bool required = true) {
        const Json* value = Find(name, required);
        if (value == nullptr) {
            return {};
        }
        if (!value->is_string() || value->get_ref<const std::string&>().size() > maxBytes) {
            Fail(std::string(name) + " must be a string of at most " + std::to_string(maxBytes) + " bytes");
            return {};
        }
        return value->get<std::string>();
    }

    // An absent optional number reads as `min`: a create request without eloScore carries the
    // lowest int. `max` must not be negative, because it is also compared as unsigned.
    int Number(const char* name, int min, int max, bool required = true) {
        const Json* value = Find(name, required);
        if (value == nullptr) {
            return min;
        }
        // Checked as unsigned first, since a huge value would turn negative as int64:
        // 18446744073709551615 would become -1 and pass wherever `min` is the lowest int.
        const bool tooLarge =
            value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(max);
        // The type test comes first because get throws on a string or an object. 5.0 is a float to
        // the parser, so it is refused too.
        if (!value->is_number_integer() || tooLarge || value->get<std::int64_t>() < min ||
            value->get<std::int64_t>() > max) {
            Fail(std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max));
            return min;
        }
        return value->get<int>();
    }

    bool Flag(const char* name) {
        const Json* value = Find(name, true);
        if (value == nullptr) {
            return false;
        }
        if (!value->is_boolean()) {
            Fail(std::string(name) + " must be true or false");
            return false;
        }
        return value->get<bool>();
    }

    std::uint64_t NetworkId() {
        // 20 digits are enough for the greatest 64-bit id, 18446744073709551615.
        const std::string text = Text("networkId", 20);
        std::uint64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // from_chars stops at the first character that is no digit, so `end` has to be the end of
        // the text: "12a" reads as 12 but is refused. A sign, a leading space or a number beyond
        // 64 bits fails as well.
        if (error_.empty() && (text.empty() || error != std::errc{} || end != text.data() + text.size())) {
            Fail("networkId must be a decimal number in a string");
        }
        return id;
    }

private:
    // Null means the field is absent or an earlier one has failed; callers return their default
    // for both. A field given as JSON null counts as present, so it fails the caller's type check
    // even when it is optional.
    const Json* Find(const char* name, bool required) {
        if (!error_.empty()) {
            return nullptr;
        }
        const auto found = body_.find(name);
        if (found == body_.end()) {
            if (required) {
                Fail(std::string("missing ") + name);
            }
            return nullptr;
        }
        return &*found;
    }

    void Fail(std::string reason) {
        if (error_.empty()) {
            error_ = std::move(reason);
        }
    }

    const Json& body_;
    const std::string peer_;
    std::string error_;
};

HttpReply JsonReply(const Json& body) {
    HttpReply reply;
    reply.body = body.dump();
    return reply;
}

Json Outcome(bool success, const std::string& text) {
    return Json{{"success", success}, {"text", text}};
}

bool PlainText(const std::string& text) {
    // Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned (above 0x7E), so
    // UTF-8 beyond ASCII is refused. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Parses the JSON body and hands its fields to `handle`; a body that is not a JSON object, or fields that
// do not read, are a 400.
Router::Handler JsonHandler(std::function<HttpReply(Fields&)> handle) {
    return [handle = std::move(handle)](const HttpRequest& request) {
        // With exceptions turned off, a syntax error comes back as a discarded value.
        const Json body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return ErrorReply(400, "body is not a JSON object");
        }
        Fields fields(body, request.remote.to_string());
        HttpReply reply = handle(fields);
        return fields.Error().empty() ? reply : ErrorReply(400, fields.Error());
    };
}

// A seat of a created or joined match: its id, the token, and every way in to it.
void AddSeat(Json& body, const RelayOutcome& outcome, const RelayWaysIn& waysIn) {
    // A string, because many JSON readers keep numbers as doubles, which are exact only up to
    // 2^53. Fields::NetworkId reads the same form back.
    body["networkId"] = std::to_string(outcome.networkId);
    body["address"] = waysIn.enetAddress;
    body["port"] = waysIn.enetPort;
    body["token"] = outcome.token;
    // ENet is offered with every seat, the WebSocket only when it has a URL.
    Json ways = Json::array({"enet"});
    if (!waysIn.websocketUrl.empty()) {
        ways.push_back("websocket");
        body["websocketUrl"] = waysIn.websocketUrl;
    }
    body["waysIn"] = std::move(ways);
}

}  // namespace

// The handlers capture `this`, so the RelayApi has to stay alive and in place while its routes are
// in use.
RelayApi::RelayApi(RelayRegistry& registry, RelayWaysIn waysIn)
    : registry_(registry), waysIn_(std::move(waysIn)) {
    // The whole range of int: as bounds they refuse only what an int cannot hold.
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();

    router_.Add(http::verb::post, "/match/create", JsonHandler([this](Fields& fields) {
                    RelayMatchRequest request;
                    request.creator = fields.Peer();
                    request.name = fields.Text("name", kMaxNameBytes);
                    request.size = fields.Number("size", 1, 64);
                    request.advertise = fields.Flag("advertise");
                    request.password = fields.Text("password", kMaxTextBytes);
                    // The two addresses are checked for type and length, but their values are not
                    // used.
                    fields.Text("publicAddress", kMaxTextBytes, false);
                    fields.Text("privateAddress", kMaxTextBytes, false);
                    request.eloScore = fields.Number("eloScore", kIntMin, kIntMax, false);
                    request.domain = fields.Number("domain", kIntMin, kIntMax);
                    // The empty reply is not sent, as JsonHandler puts the 400 in its place.
                    // Returning here keeps defaults that stand in for unread fields from creating
                    // a match.
                    if (!fields.Error().empty()) {
                        return HttpReply{};
                    }
                    // Emptiness is tested apart because PlainText accepts an empty name.
                    if (request.name.empty() || !PlainText(request.name)) {
                        return ErrorReply(400, "name must be 1 to 256 printable ASCII characters");
                    }
                    const RelayOutcome outcome = registry_.Create(request, WallClockMs());
                    Json body = Outcome(outcome.success, outcome.text);
                    if (outcome.success) {
                        AddSeat(body, outcome, waysIn_);
                    }
                    return JsonReply(body);
                }));

    router_.Add(http::verb::post, "/match/list", JsonHandler([this](Fields& fields) {
                    RelayListQuery query;
                    // Pages count from 0. The greatest page times the greatest page size, 1048576
                    // * 100 = 104857600, still fits an int.
                    query.page = fields.Number("page", 0, 1 << 20);
                    query.pageSize = fields.Number("pageSize", 1, kMaxPageSize);
                    query.nameFilter = fields.Text("nameFilter", kMaxNameBytes);
                    query.filterOutPrivate = fields.Flag("filterOutPrivate");
                    // Checked like the other fields, but not part of the query.
                    fields.Number("eloScore", kIntMin, kIntMax, false);
                    query.domain = fields.Number("domain", kIntMin, kIntMax);
                    if (!fields.Error().empty()) {
                        return HttpReply{};
                    }
                    Json matches = Json::array();
                    for (const RelayListing& listing : registry_.List(query)) {
                        matches.push_back({{"networkId", std::to_string(listing.networkId)},
                                           {"name", listing.name},
                                           {"currentSize", listing.currentSize},
                                           {"maxSize", listing.maxSize},
                                           {"isPrivate", listing.isPrivate},
                                           {"domain", listing.domain}});
                    }
                    Json body = Outcome(true, "");
                    body["matches"] = std::move(matches);
                    return JsonReply(body);
                }));

    router_.Add(http::verb::post, "/match/join", JsonHandler([this](Fields& fields) {
                    const std::uint64_t networkId = fields.NetworkId();
                    const std::string password = fields.Text("password", kMaxTextBytes);
                    fields.Text("publicAddress", kMaxTextBytes, false);
                    fields.Text("privateAddress", kMaxTextBytes, false);
                    fields.Number("eloScore", kIntMin, kIntMax, false);
                    const int domain = fields.Number("domain", kIntMin, kIntMax);
                    if (!fields.Error().empty()) {
                        return HttpReply{};
                    }
                    const RelayOutcome outcome = registry_.Join(networkId, password, domain);
                    Json body = Outcome(outcome.success, outcome.text);
                    // On success the reply has the same shape as create's, with the token that the
                    // peer then sends to the relay as its first packet.
                    if (outcome.success) {
                        AddSeat(body, outcome, waysIn_);
                    }
                    return JsonReply(body);
                }));

    router_.Add(http::verb::post, "/match/attributes", JsonHandler([this](Fields& fields) {
                    const std::uint64_t networkId = fields.NetworkId();
                    // Only the token's type and length are checked here; whether the change is
                    // made is the registry's answer.
                    const std::string token = fields.Text("token", kMaxTextBytes);
                    const bool listed = fields.Flag("isListed");
                    const int domain = fields.Number("domain", kIntMin, kIntMax);
                    if (!fields.Error().empty()) {
                        return HttpReply{};
                    }
                    const RelayOutcome outcome = registry_.SetListed(networkId, token, listed, domain);
                    return JsonReply(Outcome(outcome.success, outcome.text));
                }));

    router_.Add(http::verb::post, "/match/destroy", JsonHandler([this](Fields& fields) {
                    const std::uint64_t networkId = fields.NetworkId();
                    const std::string token = fields.Text("token", kMaxTextBytes);
                    const int domain = fields.Number("domain", kIntMin, kIntMax);
                    if (!fields.Error().empty()) {
                        return HttpReply{};
                    }
                    // No peer is touched here: EnetRelay drops peers in its own housekeeping, by
                    // the ids the registry gives it.
                    const RelayOutcome outcome = registry_.Destroy(networkId, token, domain);
                    return JsonReply(Outcome(outcome.success, outcome.text));
                }));
}

}  // namespace sixdice::services
