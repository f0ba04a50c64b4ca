#include "matchmaker/MemoryMatchStore.h"

#include "http/Secrets.h"
#include "http/WallClock.h"
#include "matchmaker/MatchIds.h"

namespace sixdice::services {

MemoryMatchStore::MemoryMatchStore(std::chrono::milliseconds expiry) : expiryMs_(expiry.count()) {}

bool MemoryMatchStore::Fresh(const Player& player, std::int64_t nowMs) const {
    return nowMs - player.seenMs < expiryMs_;
}

bool MemoryMatchStore::Alive(const std::string& playerId, const std::string& matchId,
                             std::int64_t nowMs) const {
    if (playerId.empty()) {
        return false;
    }
    const auto found = players_.find(playerId);
    return found != players_.end() && found->second.match == matchId && Fresh(found->second, nowMs);
}

StoreOutcome MemoryMatchStore::Authenticate(const PlayerCredentials& player, std::int64_t nowMs,
                                            Player*& found) {
    const auto record = players_.find(player.playerId);
    if (record == players_.end() || !Fresh(record->second, nowMs)) {
        return StoreOutcome::NotInMatch;
    }
    if (!SameSecret(record->second.secretDigest, SecretDigest(player.secret))) {
        return StoreOutcome::Forbidden;
    }
    found = &record->second;
    return StoreOutcome::Ok;
}

std::string MemoryMatchStore::WaitAlone(const std::string& playerId, int netcodeVersion) {
    std::string id = NewMatchId();
    Match& match = matches_[id];
    match.server = playerId;
    match.netcodeVersion = netcodeVersion;
    waiting_[netcodeVersion].push_back(id);
    return id;
}

std::string MemoryMatchStore::Mend(const std::string& playerId, const std::string& matchId,
                                   std::int64_t nowMs) {
    const auto found = matches_.find(matchId);
    if (matchId.empty() || found == matches_.end()) {
        return {};
    }
    const Match& match = found->second;
    if (match.server != playerId && match.client != playerId) {
        return {};
    }
    const std::string& partner = match.server == playerId ? match.client : match.server;
    if (partner.empty() || Alive(partner, matchId, nowMs)) {
        return matchId;
    }
    // The partner fell silent: this player waits again, under a new id so that its client sees the change.
    const int version = match.netcodeVersion;
    matches_.erase(found);
    return WaitAlone(playerId, version);
}

void MemoryMatchStore::LeaveMatch(const std::string& playerId, const std::string& matchId,
                                  std::int64_t nowMs) {
    const auto found = matches_.find(matchId);
    if (found == matches_.end()) {
        return;
    }
    const Match match = found->second;
    if (match.server != playerId && match.client != playerId) {
        return;
    }
    matches_.erase(found);
    const std::string& partner = match.server == playerId ? match.client : match.server;
    if (!Alive(partner, matchId, nowMs)) {
        return;
    }
    // A started game's partner is busy playing: its search is over. A forming match's partner waits again.
    players_[partner].match =
        match.status == MatchStatus::Forming ? WaitAlone(partner, match.netcodeVersion) : "";
}

std::string MemoryMatchStore::Pair(const std::string& playerId, int netcodeVersion, std::int64_t nowMs) {
    auto& queue = waiting_[netcodeVersion];
    while (!queue.empty()) {
        const std::string candidate = std::move(queue.front());
        queue.pop_front();
        const auto found = matches_.find(candidate);
        if (found == matches_.end()) {
            continue;
        }
        Match& match = found->second;
        if (match.client.empty() && match.server != playerId && Alive(match.server, candidate, nowMs)) {
            match.client = playerId;
            return candidate;
        }
        if (!Alive(match.server, candidate, nowMs) && !Alive(match.client, candidate, nowMs)) {
            matches_.erase(found);
        }
    }
    return WaitAlone(playerId, netcodeVersion);
}

MatchView MemoryMatchStore::View(const std::string& matchId) const {
    const Match& match = matches_.at(matchId);
    const auto seat = [this](const std::string& playerId) {
        const auto found = players_.find(playerId);
        return found == players_.end() ? SeatView{} : SeatView{playerId, found->second.seenMs};
    };
    MatchView view;
    view.id = matchId;
    view.server = seat(match.server);
    view.client = seat(match.client);
    view.netcodeVersion = match.netcodeVersion;
    view.serverReady = match.serverReady;
    view.clientReady = match.clientReady;
    view.status = match.status;
    view.matchSecret = match.secret;
    return view;
}

StoreReply MemoryMatchStore::CheckIn(const PlayerCredentials& player, int netcodeVersion) {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player, now, record);
    if (reply.outcome == StoreOutcome::Forbidden) {
        return reply;
    }
    if (reply.outcome == StoreOutcome::NotInMatch) {
        reply.newPlayerSecret = RandomHex(16);
        record = &players_[player.playerId];
        *record = Player{SecretDigest(reply.newPlayerSecret), {}, now};
        activity_.CountSearch(now);
        reply.outcome = StoreOutcome::Ok;
    }
    std::string matchId = Mend(player.playerId, record->match, now);
    if (!matchId.empty() && matches_.at(matchId).netcodeVersion != netcodeVersion) {
        LeaveMatch(player.playerId, matchId, now);
        matchId.clear();
    }
    if (matchId.empty()) {
        matchId = Pair(player.playerId, netcodeVersion, now);
    }
    record = &players_.at(player.playerId);
    record->match = matchId;
    record->seenMs = now;
    reply.match = View(matchId);
    return reply;
}

StoreReply MemoryMatchStore::FlagReady(const PlayerCredentials& player) {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player, now, record);
    if (reply.outcome != StoreOutcome::Ok) {
        return reply;
    }
    record->match = Mend(player.playerId, record->match, now);
    record->seenMs = now;
    if (record->match.empty()) {
        reply.outcome = StoreOutcome::NotInMatch;
        return reply;
    }
    Match& match = matches_.at(record->match);
    // Only a full match can be accepted: a ready flag must never carry over to a partner not yet seen.
    if (!match.server.empty() && !match.client.empty()) {
        (match.server == player.playerId ? match.serverReady : match.clientReady) = true;
        if (match.serverReady && match.clientReady && match.status == MatchStatus::Forming) {
            match.status = MatchStatus::Hosting;
            match.secret = RandomHex(16);
            activity_.CountGame(now);
        }
    }
    reply.match = View(record->match);
    return reply;
}

StoreOutcome MemoryMatchStore::Leave(const PlayerCredentials& player) {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    Player* record = nullptr;
    const StoreOutcome outcome = Authenticate(player, now, record);
    if (outcome != StoreOutcome::Ok) {
        return outcome == StoreOutcome::NotInMatch ? StoreOutcome::Ok : outcome;
    }
    if (!record->match.empty()) {
        LeaveMatch(player.playerId, record->match, now);
    }
    record = &players_.at(player.playerId);
    record->match.clear();
    record->seenMs = now;
    return StoreOutcome::Ok;
}

StoreStatus MemoryMatchStore::Status() {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreStatus status;
    for (const auto& [id, player] : players_) {
        if (!player.match.empty() && Fresh(player, now)) {
            ++status.activePlayers;
        }
    }
    status.lastTenMinutes = activity_.Last(10, now);
    status.lastTwelveHours = activity_.Last(12 * 60, now);
    return status;
}

void MemoryMatchStore::Sweep() {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    std::erase_if(players_, [&](const auto& entry) { return !Fresh(entry.second, now); });
    std::erase_if(matches_, [&](const auto& entry) {
        return !Alive(entry.second.server, entry.first, now) && !Alive(entry.second.client, entry.first, now);
    });
    for (auto& [version, queue] : waiting_) {
        std::erase_if(queue, [&](const std::string& id) {
            const auto found = matches_.find(id);
            return found == matches_.end() || !found->second.client.empty();
        });
    }
    std::erase_if(waiting_, [](const auto& entry) { return entry.second.empty(); });
}

std::optional<StoreHoldings> MemoryMatchStore::Holdings() {
    std::lock_guard lock(mutex_);
    return StoreHoldings{static_cast<std::int64_t>(players_.size()),
                         static_cast<std::int64_t>(matches_.size())};
}

}  // namespace sixdice::services
