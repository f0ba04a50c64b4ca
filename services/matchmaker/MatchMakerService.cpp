/*
 * Answers the matchmaking HTTP requests on top of a MatchStore. Requests about a player first pass
 * through ReadForm, which yields either the player's credentials or a finished refusal. Accepted
 * ones go to the store, whose answer arrives in a callback and is turned into a reply there. The
 * responder moves into that callback, since the store may answer after the handler has returned.
 */
#include "matchmaker/MatchMakerService.h"

#include "http/FormBody.h"
#include "http/WallClock.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <optional>
#include <variant>

namespace sixdice::services {

namespace http = boost::beast::http;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxPlayerIdBytes = 64;
constexpr std::size_t kMaxSecretBytes = 64;

struct PlayerForm {
    PlayerCredentials credentials;
    // Set only when ReadForm was asked for a version; CheckIn relies on that.
    std::optional<int> netcodeVersion;
};

bool Printable(std::string_view text) {
    for (const char c : text) {
        // Space to tilde pass. Bytes of non-ASCII text are refused whether char is signed
        // (negative, so below 0x20) or unsigned (above 0x7E).
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// The request's form, or the reply that refuses it.
std::variant<PlayerForm, HttpReply> ReadForm(const HttpRequest& request, bool needsVersion) {
    const auto fields = ParseFormBody(request.body);
    if (!fields) {
        return ErrorReply(400, "malformed form body");
    }
    PlayerForm form;
    const auto id = fields->find("playerId");
    // "playerId=" is treated like a missing field.
    if (id == fields->end() || id->second.empty()) {
        return ErrorReply(400, "missing playerId");
    }
    if (id->second.size() > kMaxPlayerIdBytes || !Printable(id->second)) {
        return ErrorReply(400, "playerId must be 1 to 64 printable ASCII characters");
    }
    form.credentials.playerId = id->second;
    // A missing secret is no error here: the credentials go on without one, and the store decides
    // whether to refuse them.
    if (const auto secret = fields->find("playerSecret"); secret != fields->end()) {
        // The limit applies to the decoded text, so "%41" counts as one byte.
        if (secret->second.size() > kMaxSecretBytes) {
            return ErrorReply(400, "playerSecret too long");
        }
        form.credentials.secret = secret->second;
    }
    if (needsVersion) {
        const auto version = fields->find("netcodeVersion");
        if (version == fields->end()) {
            return ErrorReply(400, "missing netcodeVersion");
        }
        const std::string& text = version->second;
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars takes a leading minus, hence the check for negative values. "3.1" stops at
        // the dot and fails the end check, and a number too large for int sets error.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
            return ErrorReply(400, "netcodeVersion must be a whole number, 0 or more");
        }
        form.netcodeVersion = value;
    }
    return form;
}

// Status 200 and the JSON content type are HttpReply's defaults. dump() throws on text that is not
// valid UTF-8; player ids that came through ReadForm are plain ASCII and cannot cause that.
HttpReply JsonReply(const Json& body) {
    HttpReply reply;
    reply.body = body.dump();
    return reply;
}

// An empty seat becomes {}, so the key is in the reply whether or not somebody sits there.
Json Seat(const SeatView& seat) {
    Json json = Json::object();
    if (!seat.playerId.empty()) {
        json["playerId"] = seat.playerId;
        json["updated"] = FormatUtc(seat.updatedMs);
    }
    return json;
}

HttpReply StoreRefusal(StoreOutcome outcome) {
    switch (outcome) {
        case StoreOutcome::Forbidden:
            return ErrorReply(403, "playerSecret missing or wrong for this playerId");
        case StoreOutcome::NotInMatch:
            return ErrorReply(409, "player is in no match; check in first");
        case StoreOutcome::Unavailable:
        // Callers pass only refusals; Ok is listed to complete the switch and would end as a 503
        // like Unavailable.
        case StoreOutcome::Ok:
            break;
    }
    return ErrorReply(503, "match store unavailable");
}

HttpReply MatchReply(const StoreReply& stored) {
    if (stored.outcome != StoreOutcome::Ok) {
        return StoreRefusal(stored.outcome);
    }
    const MatchView& match = stored.match;
    // ordered_json keeps insertion order, so the order of these lines is the order of the keys in
    // the reply.
    Json body;
    body["_id"] = match.id;
    body["serverPlayer"] = Seat(match.server);
    body["netcodeVersion"] = match.netcodeVersion;
    body["serverReady"] = match.serverReady;
    body["clientPlayer"] = Seat(match.client);
    body["clientReady"] = match.clientReady;
    // The enum's number goes over the wire, so renumbering MatchStatus would change what clients
    // receive.
    body["status"] = static_cast<int>(match.status);
    // Sent only when the store hands out a new secret; otherwise the key is absent.
    if (!stored.newPlayerSecret.empty()) {
        body["playerSecret"] = stored.newPlayerSecret;
    }
    // In any other status the key is left out altogether.
    if (match.status == MatchStatus::Hosting) {
        body["matchSecret"] = match.matchSecret;
    }
    return JsonReply(body);
}

}  // namespace

// The handlers capture this, so the service must stay at its address and outlive any server that
// uses its routes.
MatchMakerService::MatchMakerService(MatchStore& store, std::string serverVersion)
    : store_(store), serverVersion_(std::move(serverVersion)) {
    router_.AddDeferred(http::verb::post, "/check-in",
                        [this](const HttpRequest& r, Responder respond) { CheckIn(r, std::move(respond)); });
    router_.AddDeferred(http::verb::post, "/flag-ready", [this](const HttpRequest& r, Responder respond) {
        FlagReady(r, std::move(respond));
    });
    router_.AddDeferred(http::verb::post, "/leave-match",
                        [this](const HttpRequest& r, Responder respond) { Leave(r, std::move(respond)); });
    router_.AddDeferred(http::verb::get, "/",
                        [this](const HttpRequest&, Responder respond) { Status(std::move(respond)); });
    router_.AddDeferred(
        http::verb::get, "/active-player-count",
        [this](const HttpRequest&, Responder respond) { ActivePlayerCount(std::move(respond)); });
    // Needs no store, so it answers within the call and still works while the store is
    // unavailable.
    router_.Add(http::verb::get, "/api/json/utc/now", [](const HttpRequest&) { return UtcNow(); });
}

void MatchMakerService::CheckIn(const HttpRequest& request, Responder respond) {
    // Passing true makes the version mandatory, which is why it can be dereferenced below without
    // a check.
    auto form = ReadForm(request, true);
    // get_if gives null when the variant holds a form, so the branch is taken only for a refusal.
    if (auto* refusal = std::get_if<HttpReply>(&form)) {
        respond(std::move(*refusal));
        return;
    }
    const auto& player = std::get<PlayerForm>(form);
    store_.CheckIn(player.credentials, *player.netcodeVersion,
                   [respond = std::move(respond)](StoreReply stored) { respond(MatchReply(stored)); });
}

void MatchMakerService::FlagReady(const HttpRequest& request, Responder respond) {
    auto form = ReadForm(request, false);
    if (auto* refusal = std::get_if<HttpReply>(&form)) {
        respond(std::move(*refusal));
        return;
    }
    store_.FlagReady(std::get<PlayerForm>(form).credentials,
                     [respond = std::move(respond)](StoreReply stored) { respond(MatchReply(stored)); });
}

void MatchMakerService::Leave(const HttpRequest& request, Responder respond) {
    auto form = ReadForm(request, false);
    if (auto* refusal = std::get_if<HttpReply>(&form)) {
        respond(std::move(*refusal));
        return;
    }
    // The store reports just an outcome here, with no match to show, so the success reply is a
    // fixed object.
    store_.Leave(
        std::get<PlayerForm>(form).credentials, [respond = std::move(respond)](StoreOutcome outcome) {
            // The double braces make an object, {"left":true}; with a single pair it would be the
            // array ["left",true].
            respond(outcome == StoreOutcome::Ok ? JsonReply({{"left", true}}) : StoreRefusal(outcome));
        });
}

void MatchMakerService::Status(Responder respond) {
    // The callback reads serverVersion_ through this, so the service must still exist when the
    // store answers.
    store_.Status([this, respond = std::move(respond)](StoreStatus status) {
        if (!status.available) {
            respond(StoreRefusal(StoreOutcome::Unavailable));
            return;
        }
        // One clock reading serves both fields, so the date and the day name cannot disagree
        // around midnight.
        const std::int64_t now = WallClockMs();
        Json body;
        body["serverVersion"] = serverVersion_;
        body["currentDateTime"] = FormatUtc(now);
        body["dayOfTheWeek"] = UtcDayName(now);
        body["activePlayers"] = status.activePlayers;
        body["lastTenMinutes"] = {{"players", status.lastTenMinutes.players},
                                  {"gamesPlayed", status.lastTenMinutes.gamesPlayed}};
        body["lastTwelveHours"] = {{"players", status.lastTwelveHours.players},
                                   {"gamesPlayed", status.lastTwelveHours.gamesPlayed}};
        respond(JsonReply(body));
    });
}

void MatchMakerService::ActivePlayerCount(Responder respond) {
    store_.Status([respond = std::move(respond)](StoreStatus status) {
        // Uses the same store query as Status but returns only the count; an unavailable store
        // gives a 503, not a count of zero.
        respond(status.available ? JsonReply({{"activePlayers", status.activePlayers}})
                                 : StoreRefusal(StoreOutcome::Unavailable));
    });
}

HttpReply MatchMakerService::UtcNow() {
    const std::int64_t now = WallClockMs();
    Json body;
    body["currentDateTime"] = FormatUtc(now);
    // Constant, because the time above is already UTC.
    body["utcOffset"] = "00:00:00";
    body["dayOfTheWeek"] = UtcDayName(now);
    return JsonReply(body);
}

}  // namespace sixdice::services
