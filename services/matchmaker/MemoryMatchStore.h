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

    StoreReply CheckIn(const PlayerCredentials& player, int netcodeVersion) override;
    StoreReply FlagReady(const PlayerCredentials& player) override;
    StoreOutcome Leave(const PlayerCredentials& player) override;
    StoreStatus Status() override;
    void Sweep() override;
    std::optional<StoreHoldings> Holdings() override;

private:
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
    StoreOutcome Authenticate(const PlayerCredentials& player, std::int64_t nowMs, Player*& found);
    std::string Mend(const std::string& playerId, const std::string& matchId, std::int64_t nowMs);
    void LeaveMatch(const std::string& playerId, const std::string& matchId, std::int64_t nowMs);
    std::string Pair(const std::string& playerId, int netcodeVersion, std::int64_t nowMs);
    std::string WaitAlone(const std::string& playerId, int netcodeVersion);
    MatchView View(const std::string& matchId) const;

    const std::int64_t expiryMs_;
    std::mutex mutex_;
    std::unordered_map<std::string, Player> players_;
    std::unordered_map<std::string, Match> matches_;
    std::unordered_map<int, std::deque<std::string>> waiting_;  // matches with a free client seat
    ActivityLog activity_;
};

}  // namespace sixdice::services
