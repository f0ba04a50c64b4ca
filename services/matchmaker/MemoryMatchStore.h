#pragma once

#include "matchmaker/ActivityLog.h"
#include "matchmaker/MatchStore.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sixdice::services {

// The embedded store: one process, nothing to install. Everything is kept under one lock, so each
// operation does a bounded amount of work under it: expired records are swept a few per operation, the
// status figures are counters, and the tables are sized for the record cap at start.
class MemoryMatchStore final : public MatchStore {
public:
    // Milliseconds of the wall clock; tests hand in their own.
    using Clock = std::function<std::int64_t()>;

    explicit MemoryMatchStore(MatchStoreOptions options, Clock clock = nullptr);

    void CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) override {
        done(CheckIn(player, netcodeVersion));
    }
    void FlagReady(const PlayerCredentials& player, Done<StoreReply> done) override {
        done(FlagReady(player));
    }
    void Leave(const PlayerCredentials& player, Done<StoreOutcome> done) override { done(Leave(player)); }
    void Status(Done<StoreStatus> done) override { done(Status()); }
    void Sweep() override;
    std::optional<StoreHoldings> Holdings() override;

    // Player and match records looked up so far: the work operations have cost, counted.
    std::uint64_t RecordsLookedUp();

private:
    StoreReply CheckIn(const PlayerCredentials& player, int netcodeVersion);
    StoreReply FlagReady(const PlayerCredentials& player);
    StoreOutcome Leave(const PlayerCredentials& player);
    StoreStatus Status();

    struct Player {
        std::string secretDigest;
        std::string match;  // empty: in no match
        std::int64_t seenMs = 0;
        std::int64_t countedMinute = ActivityLog::kNever;
        bool seatExpired = false;  // only the claim on the id is left
    };
    struct Match {
        std::string server;
        std::string client;
        int netcodeVersion = 0;
        bool serverReady = false;
        bool clientReady = false;
        MatchStatus status = MatchStatus::Forming;
        std::string secret;
        std::int64_t fullSinceMs = 0;
        std::int64_t touchedMs = 0;
        bool serverSawHosting = false;
        bool clientSawHosting = false;
    };
    // Match ids drawn before the lock is taken: an operation opens at most two matches.
    struct FreshIds {
        std::string ids[2];
        int used = 0;
    };
    using Expiries = std::deque<std::pair<std::int64_t, std::string>>;  // (when, whose) in time order

    Player* FindPlayer(const std::string& playerId);
    Match* FindMatch(const std::string& matchId);
    bool SeatFresh(const Player& player, std::int64_t nowMs) const;
    bool Alive(const std::string& playerId, const std::string& matchId, std::int64_t nowMs);
    // The player's record when it may act: Forbidden on a wrong secret, NotInMatch when the id is free.
    StoreOutcome Authenticate(const std::string& playerId, const std::string& secretDigest,
                              std::int64_t nowMs, Player*& found);
    // The match the player still sits in, or empty when it is to search anew.
    std::string Mend(const std::string& playerId, const std::string& matchId, std::int64_t nowMs);
    void LeaveMatch(const std::string& playerId, const std::string& matchId, std::int64_t nowMs,
                    FreshIds& fresh);
    // Joins the longest-waiting live match of the version; else stays in `own` (a match the player waits
    // in alone) or opens one.
    std::string Pair(const std::string& playerId, int netcodeVersion, const std::string& own,
                     std::int64_t nowMs, FreshIds& fresh);
    std::string WaitAlone(const std::string& playerId, int netcodeVersion, std::int64_t nowMs,
                          FreshIds& fresh);
    void EraseMatch(const std::string& matchId);
    void EraseIfDead(const std::string& matchId, std::int64_t nowMs);
    // The match as `playerId` is shown it; a Hosting match counts as seen.
    MatchView Show(const std::string& matchId, const std::string& playerId);
    void Seat(Player& record, std::string matchId);
    void Touch(const std::string& playerId, Player& record, std::int64_t nowMs);
    // Forgets up to `budget` expired records of each kind; whether any were left.
    bool SweepSome(std::int64_t nowMs, int budget);

    const MatchStoreOptions options_;
    const std::int64_t expiryMs_;
    const std::int64_t claimMs_;
    const std::int64_t formingMs_;
    const Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Player> players_;
    std::unordered_map<std::string, Match> matches_;
    std::unordered_map<int, std::deque<std::string>> waiting_;  // matches with a free client seat
    Expiries seatExpiries_;                                     // every touch of a player
    Expiries claimExpiries_;                                    // players whose seat expired
    Expiries matchExpiries_;                                    // one entry per match
    std::int64_t seated_ = 0;
    std::int64_t claimOnly_ = 0;
    std::uint64_t lookups_ = 0;
    bool swept_ = false;
    ActivityLog activity_;
};

}  // namespace sixdice::services
