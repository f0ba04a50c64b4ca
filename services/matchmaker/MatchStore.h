#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sixdice::services {

enum class MatchStatus : int { Forming = 0, Hosting = 1, Joining = 2, Playing = 3 };

struct SeatView {
    std::string playerId;  // empty: the seat is free
    std::int64_t updatedMs = 0;
};

struct MatchView {
    std::string id;
    SeatView server;
    SeatView client;
    int netcodeVersion = 0;
    bool serverReady = false;
    bool clientReady = false;
    MatchStatus status = MatchStatus::Forming;
    std::string matchSecret;  // set once both players are ready
};

// Who asks: the id, and the secret it was given at its first check-in (empty when it sent none).
struct PlayerCredentials {
    std::string playerId;
    std::string secret;
};

enum class StoreOutcome {
    Ok,
    Forbidden,    // the id is held and the secret does not match
    NotInMatch,   // the player is unknown or sits in no match
    Unavailable,  // the store could not be reached in time; the request took no effect
    Full,         // a new id, and the store holds as many as it may
};

struct StoreReply {
    StoreOutcome outcome = StoreOutcome::Ok;
    MatchView match;
    std::string newPlayerSecret;  // only on the check-in that claimed the id
};

struct PastActivity {
    int players = 0;      // distinct players who searched
    int gamesPlayed = 0;  // matches that reached Hosting
};

struct StoreStatus {
    bool available = true;
    int activePlayers = 0;
    PastActivity lastTenMinutes;
    PastActivity lastTwelveHours;
};

// Records a store keeps; players and matches are back to zero once every player has left and expired.
struct StoreHoldings {
    std::int64_t players = 0;  // ids whose seat has not expired
    std::int64_t matches = 0;
    std::int64_t claims = 0;  // ids bound to a secret, seated or not
};

struct MatchStoreOptions {
    // A player silent this long loses its seat.
    std::chrono::milliseconds expiry{10000};
    // An id stays bound to its secret this long after its last request, so that nobody else can take it
    // over while its device is merely late; a player who comes back within it keeps its secret.
    std::chrono::milliseconds claimExpiry{std::chrono::hours(24)};
    // A full match that has not reached Hosting by then is dissolved; both players search again.
    std::chrono::milliseconds formingTimeout{30000};
    // Ids the memory store holds at most; a new id past it is refused until some expire.
    std::size_t maxRecords = 1000000;
};

// Players and their potential matches. Pairing: equal netcode versions, first come first served, the
// first of a pair takes the server seat, and a player waiting alone joins one who waits longer. A player
// silent for the expiry loses its seat (its partner searches again, under a new match id); a player sits in
// at most one match at any moment, and a match that reached Hosting is shown to each of its players until
// they have seen it so, never again after.
class MatchStore {
public:
    // Each operation answers through its handler, on the calling thread or on the store's own.
    template <typename T>
    using Done = std::function<void(T)>;

    virtual ~MatchStore() = default;

    virtual void CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) = 0;
    virtual void FlagReady(const PlayerCredentials& player, Done<StoreReply> done) = 0;
    // Ok also when the id is unknown: there is nothing to leave.
    virtual void Leave(const PlayerCredentials& player, Done<StoreOutcome> done) = 0;
    virtual void Status(Done<StoreStatus> done) = 0;
    // Forgets what has expired; stores that expire by themselves do nothing.
    virtual void Sweep() = 0;
    virtual std::optional<StoreHoldings> Holdings() = 0;
};

}  // namespace sixdice::services
