#pragma once

#include "matchmaker/ActivityLog.h"
#include "matchmaker/MatchStore.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sixdice::services {

// The embedded store: one process, nothing to install.
class MemoryMatchStore final : public MatchStore {
public:
    explicit MemoryMatchStore(std::chrono::milliseconds expiry);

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

private:
    StoreReply CheckIn(const PlayerCredentials& player, int netcodeVersion);
    StoreReply FlagReady(const PlayerCredentials& player);
    StoreOutcome Leave(const PlayerCredentials& player);
    StoreStatus Status();

    struct Player {
        std::string secretDigest;
        std::string match;  // empty: in no match
        std::int64_t seenMs = 0;
    };
    struct Match {
        std::string server;
        std::string client;
        int netcodeVersion = 0;
        bool serverReady = false;
        bool clientReady = false;
        MatchStatus status = MatchStatus::Forming;
        std::string secret;
    };

    bool Fresh(const Player& player, std::int64_t nowMs) const;
    bool Alive(const std::string& playerId, const std::string& matchId, std::int64_t nowMs) const;
    // The player's held record when it may act: Forbidden on a wrong secret, NotInMatch when unknown.
    StoreOutcome Authenticate(const std::string& playerId, const std::string& secretDigest,
                              std::int64_t nowMs, Player*& found);
    // Match ids drawn before the lock is taken: an operation opens at most two matches.
    struct FreshIds {
        std::string ids[2];
        int used = 0;
    };
    std::string Mend(const std::string& playerId, const std::string& matchId, std::int64_t nowMs,
                     FreshIds& fresh);
    void LeaveMatch(const std::string& playerId, const std::string& matchId, std::int64_t nowMs,
                    FreshIds& fresh);
    std::string Pair(const std::string& playerId, int netcodeVersion, std::int64_t nowMs, FreshIds& fresh);
    std::string WaitAlone(const std::string& playerId, int netcodeVersion, FreshIds& fresh);
    MatchView View(const std::string& matchId) const;
    void Touch(const std::string& playerId, Player& record, std::int64_t nowMs);

    const std::int64_t expiryMs_;
    std::mutex mutex_;
    std::unordered_map<std::string, Player> players_;
    std::unordered_map<std::string, Match> matches_;
    std::unordered_map<int, std::deque<std::string>> waiting_;  // matches with a free client seat
    std::deque<std::pair<std::int64_t, std::string>> touches_;  // (when, who) in time order, for expiry
    ActivityLog activity_;
};

}  // namespace sixdice::services
