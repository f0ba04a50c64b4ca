/*
 * Turns HTTP requests into calls on a MatchStore and the store's answers into JSON replies. A
 * player's request goes through Admit, which reads the form and applies the limits, and either
 * answers it there or hands back the credentials for the store. The store answers through a
 * handler, which counts a wrong secret first and then responds. Those counts feed the limiters
 * that Admit asks about later requests from the same id or address. The status and player count
 * routes skip Admit and go straight to the store.
 */
#include "matchmaker/MatchMakerService.h"

#include "http/FormBody.h"
#include "http/WallClock.h"
#include "matchmaker/RateLimiter.h"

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
    std::optional<int> netcodeVersion;
};

// Refuses control characters and bytes past ASCII. Where char is signed, a byte such as 0xC3 is
// negative and fails the first comparison; where it is unsigned, it fails the second. Ids are
// echoed in JSON replies, and dump would throw on text that is not valid UTF-8.
bool Printable(std::string_view text) {
    for (const char c : text) {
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
    if (id == fields->end() || id->second.empty()) {
        return ErrorReply(400, "missing playerId");
    }
    if (id->second.size() > kMaxPlayerIdBytes || !Printable(id->second)) {
        return ErrorReply(400, "playerId must be 1 to 64 printable ASCII characters");
    }
    form.credentials.playerId = id->second;
    // A missing secret is not refused here: a first check-in has none yet, and the credentials
    // then keep their empty default.
    if (const auto secret = fields->find("playerSecret"); secret != fields->end()) {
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
        // The whole text must be the number. from_chars stops at the first character it cannot
        // use, so "12x" leaves end short of the text's end; "-3" parses and is caught by value <
        // 0; a number too large for int sets error.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
            return ErrorReply(400, "netcodeVersion must be a whole number, 0 or more");
        }
        form.netcodeVersion = value;
    }
    return form;
}

// The JSON type keeps insertion order, so fields come out in the order the callers set them.
HttpReply JsonReply(const Json& body) {
    HttpReply reply;
    reply.body = body.dump();
    return reply;
}

// A free seat becomes an empty object, not a missing field, so a match reply has both seats in it.
Json Seat(const SeatView& seat) {
    Json json = Json::object();
    if (!seat.playerId.empty()) {
        json["playerId"] = seat.playerId;
        json["updated"] = FormatUtc(seat.updatedMs);
    }
    return json;
}

HttpReply WithRetryAfter(HttpReply reply, int seconds) {
    reply.retryAfterSeconds = seconds;
    return reply;
}

// Callers deal with Ok before they come here. The two 503 replies differ in their wait: one second
// when the store cannot be reached, the configured time when it is full.
HttpReply StoreRefusal(StoreOutcome outcome, int fullRetryAfterSeconds) {
    switch (outcome) {
        case StoreOutcome::Forbidden:
            return ErrorReply(403, "playerSecret missing or wrong for this playerId");
        case StoreOutcome::NotInMatch:
            return ErrorReply(409, "player is in no match; check in first");
        case StoreOutcome::Full:
            return WithRetryAfter(ErrorReply(503, "the server holds as many players as it may"),
                                  fullRetryAfterSeconds);
        case StoreOutcome::Unavailable:
        case StoreOutcome::Ok:
            break;
    }
    return WithRetryAfter(ErrorReply(503, "match store unavailable"), 1);
}

HttpReply MatchReply(const StoreReply& stored, int fullRetryAfterSeconds) {
    if (stored.outcome != StoreOutcome::Ok) {
        return StoreRefusal(stored.outcome, fullRetryAfterSeconds);
    }
    const MatchView& match = stored.match;
    Json body;
    body["_id"] = match.id;
    body["serverPlayer"] = Seat(match.server);
    body["netcodeVersion"] = match.netcodeVersion;
    body["serverReady"] = match.serverReady;
    body["clientPlayer"] = Seat(match.client);
    body["clientReady"] = match.clientReady;
    body["status"] = static_cast<int>(match.status);
    // The memory store keeps only a digest of this secret, so the reply to the claiming check-in
    // is the one chance to hand it over.
    if (!stored.newPlayerSecret.empty()) {
        body["playerSecret"] = stored.newPlayerSecret;
    }
    if (match.status == MatchStatus::Hosting) {
        body["matchSecret"] = match.matchSecret;
    }
    return JsonReply(body);
}

// What a source address is known by: an IPv4 address, or the /64 network of an IPv6 one (a single host
// often holds a whole /64).
std::string AddressKey(const boost::asio::ip::address& address) {
    // An IPv4 client on a dual-stack socket shows up as a mapped IPv6 address. Without this step
    // all such clients would fall into the same /64 network and share one limit.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    if (address.is_v6()) {
        auto bytes = address.to_v6().to_bytes();
        // Clears the last eight of the sixteen bytes, so that hosts which differ only there share
        // a key.
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return boost::asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return address.to_string();
}

// A rate of zero gives a null limiter, and the code that uses one takes null to mean no limit.
std::unique_ptr<RateLimiter> Limiter(double perSecond, double burst) {
    return perSecond > 0 ? std::make_unique<RateLimiter>(perSecond, burst) : nullptr;
}

}  // namespace

// Limits shared with the replies still on their way when the service goes.
struct MatchMakerService::Limits {
    std::unique_ptr<RateLimiter> checkInsPerAddress;
    std::unique_ptr<RateLimiter> failuresPerId;
    std::unique_ptr<RateLimiter> failuresPerAddress;
    bool limitLoopback = false;

    // The address's key, or empty when no limit per address applies to it.
    std::string LimitedAddress(const boost::asio::ip::address& address) const {
        // An empty key switches off both the check-in limit and the failure limit for this
        // address; the limit per id still holds.
        return address.is_loopback() && !limitLoopback ? std::string() : AddressKey(address);
    }
    // A refusal when the id or the address has failed its secret too often of late.
    std::optional<HttpReply> Blocked(const std::string& playerId, const std::string& address) const {
        const std::int64_t now = WallClockMs();
        const RateLimiter* over = nullptr;
        // The id is looked at first, so its wait is the one reported when both limits are reached.
        // Nothing is charged here: CountFailure does that once the store has judged the secret.
        if (failuresPerId && !failuresPerId->Has(playerId, now)) {
            over = failuresPerId.get();
        } else if (failuresPerAddress && !address.empty() && !failuresPerAddress->Has(address, now)) {
            over = failuresPerAddress.get();
        }
        if (over == nullptr) {
            return std::nullopt;
        }
        return WithRetryAfter(ErrorReply(429, "too many wrong secrets; try again later"),
                              over->SecondsToWait());
    }
    void CountFailure(const std::string& playerId, const std::string& address) const {
        const std::int64_t now = WallClockMs();
        if (failuresPerId) {
            failuresPerId->Take(playerId, now);
        }
        if (failuresPerAddress && !address.empty()) {
            failuresPerAddress->Take(address, now);
        }
    }
};

MatchMakerService::MatchMakerService(MatchStore& store, MatchMakerOptions options)
    : store_(store), options_(std::move(options)), limits_(std::make_shared<Limits>()) {
    limits_->checkInsPerAddress =
        Limiter(options_.checkInsPerSecondPerAddress, 2 * options_.checkInsPerSecondPerAddress);
    // An option per minute becomes a rate per second, with the whole minute's number as the burst:
    // 10 a minute gives one sixth a second and ten at once. An option of 0 stays 0 and yields no
    // limiter.
    limits_->failuresPerId =
        Limiter(options_.failedSecretChecksPerMinutePerId / 60, options_.failedSecretChecksPerMinutePerId);
    limits_->failuresPerAddress = Limiter(options_.failedSecretChecksPerMinutePerAddress / 60,
                                          options_.failedSecretChecksPerMinutePerAddress);
    limits_->limitLoopback = options_.limitLoopback;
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
    router_.Add(http::verb::get, "/api/json/utc/now", [](const HttpRequest&) { return UtcNow(); });
}

// Tests the form, the served versions, the check-in rate and the failure limits, in that order and
// before the store is asked. respond is taken by reference because it is used up here only when
// nothing is returned; otherwise the caller still has to move it into the store's handler.
std::optional<MatchMakerService::Admitted> MatchMakerService::Admit(const HttpRequest& request, bool checkIn,
                                                                    Responder& respond) {
    auto form = ReadForm(request, checkIn);
    if (auto* refusal = std::get_if<HttpReply>(&form)) {
        respond(std::move(*refusal));
        return std::nullopt;
    }
    // A request that is not a check-in carries -1 as its version, which is never compared with the
    // served ones.
    Admitted admitted{std::move(std::get<PlayerForm>(form).credentials),
                      std::get<PlayerForm>(form).netcodeVersion.value_or(-1),
                      limits_->LimitedAddress(request.remote)};
    if (checkIn && !options_.netcodeVersions.contains(admitted.netcodeVersion)) {
        // Lists the served versions in the ascending order of the set: for 1 and 2 the message
        // ends in "1, 2".
        std::string served;
        for (const int version : options_.netcodeVersions) {
            served += (served.empty() ? "" : ", ") + std::to_string(version);
        }
        respond(ErrorReply(400, "netcodeVersion " + std::to_string(admitted.netcodeVersion) +
                                    " is not served here; served: " + served));
        return std::nullopt;
    }
    // Take comes before the Blocked test, so a check-in counts towards its address's rate even
    // when it is then refused for earlier wrong secrets.
    if (checkIn && limits_->checkInsPerAddress && !admitted.address.empty() &&
        !limits_->checkInsPerAddress->Take(admitted.address, WallClockMs())) {
        respond(WithRetryAfter(ErrorReply(429, "too many check-ins from this address; slow down"),
                               limits_->checkInsPerAddress->SecondsToWait()));
        return std::nullopt;
    }
    if (auto blocked = limits_->Blocked(admitted.credentials.playerId, admitted.address)) {
        respond(std::move(*blocked));
        return std::nullopt;
    }
    return admitted;
}

// The returned function holds copies and a shared pointer to the limits, not the service or the
// request, since the store may call it after Admit's caller has returned.
std::function<void(StoreOutcome)> MatchMakerService::CountingFailures(const Admitted& admitted) const {
    // A request with no secret guesses nothing: it is a device whose first check-in is still on its way.
    return [limits = limits_, id = admitted.credentials.playerId, address = admitted.address,
            guessed = !admitted.credentials.secret.empty()](StoreOutcome outcome) {
        // Other outcomes say nothing about the secret: a full or unreachable store must not bring
        // a player nearer to a refusal.
        if (outcome == StoreOutcome::Forbidden && guessed) {
            limits->CountFailure(id, address);
        }
    };
}

void MatchMakerService::CheckIn(const HttpRequest& request, Responder respond) {
    // When Admit returns nothing it has already responded, and respond must not be used again.
    if (const auto admitted = Admit(request, true, respond)) {
        // The handler counts before it responds, so a client that waits for its answer before
        // trying again meets a limit that already includes its last guess.
        store_.CheckIn(admitted->credentials, admitted->netcodeVersion,
                       [count = CountingFailures(*admitted), retry = options_.fullRetryAfterSeconds,
                        respond = std::move(respond)](StoreReply stored) {
                           count(stored.outcome);
                           respond(MatchReply(stored, retry));
                       });
    }
}

// Asks for no version and is not held to the check-in rate, but the limits on wrong secrets apply
// as they do to a check-in.
void MatchMakerService::FlagReady(const HttpRequest& request, Responder respond) {
    if (const auto admitted = Admit(request, false, respond)) {
        store_.FlagReady(admitted->credentials,
                         [count = CountingFailures(*admitted), retry = options_.fullRetryAfterSeconds,
                          respond = std::move(respond)](StoreReply stored) {
                             count(stored.outcome);
                             respond(MatchReply(stored, retry));
                         });
    }
}

void MatchMakerService::Leave(const HttpRequest& request, Responder respond) {
    if (const auto admitted = Admit(request, false, respond)) {
        // The store hands back an outcome alone, as there is no match left to show. An unknown id
        // comes back as Ok and gets the same reply as a player who did leave.
        store_.Leave(admitted->credentials, [count = CountingFailures(*admitted),
                                             retry = options_.fullRetryAfterSeconds,
                                             respond = std::move(respond)](StoreOutcome outcome) {
            count(outcome);
            respond(outcome == StoreOutcome::Ok ? JsonReply({{"left", true}}) : StoreRefusal(outcome, retry));
        });
    }
}

void MatchMakerService::Status(Responder respond) {
    store_.Status([this, respond = std::move(respond)](StoreStatus status) {
        if (!status.available) {
            // The wait passed here is used only for Full, so the 0 has no effect: the reply asks
            // for a retry after one second.
            respond(StoreRefusal(StoreOutcome::Unavailable, 0));
            return;
        }
        // One reading of the clock serves both fields, so the date and the day's name cannot
        // disagree around midnight.
        const std::int64_t now = WallClockMs();
        Json body;
        body["serverVersion"] = options_.serverVersion;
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

// A store that cannot be reached gives a 503, not a count of zero, which would look like an empty
// server.
void MatchMakerService::ActivePlayerCount(Responder respond) {
    store_.Status([respond = std::move(respond)](StoreStatus status) {
        respond(status.available ? JsonReply({{"activePlayers", status.activePlayers}})
                                 : StoreRefusal(StoreOutcome::Unavailable, 0));
    });
}

// Asks no store, so it answers even while the store is unavailable. The offset is fixed because
// the time is given in UTC.
HttpReply MatchMakerService::UtcNow() {
    const std::int64_t now = WallClockMs();
    Json body;
    body["currentDateTime"] = FormatUtc(now);
    body["utcOffset"] = "00:00:00";
    body["dayOfTheWeek"] = UtcDayName(now);
    return JsonReply(body);
}

}  // namespace sixdice::services
