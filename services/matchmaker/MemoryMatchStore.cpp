/*
 * Keeps players, matches and waiting queues in process memory under one mutex, which the private
 * helpers expect their caller to hold. A check-in authenticates the player, mends a match whose
 * partner fell silent, leaves one of another netcode version, and failing a match takes a waiting
 * one or opens its own. Player and match name each other by id, and a seat counts as held only
 * while both agree and the player is fresh. Entries in the waiting queues and in the touch list
 * may go stale; Pair and Sweep pass over them when they reach the front.
 */
#include "matchmaker/MemoryMatchStore.h"

#include "http/Secrets.h"
#include "http/WallClock.h"
#include "matchmaker/MatchIds.h"

#include <malloc.h>

namespace sixdice::services {

MemoryMatchStore::MemoryMatchStore(std::chrono::milliseconds expiry) : expiryMs_(expiry.count()) {}

// The bound is strict: with an expiry of 10000 ms a player seen 9999 ms ago is fresh, at 10000 it
// is not. Sweep tests the exact opposite, so a record it removes is one that already counts as
// expired here.
bool MemoryMatchStore::Fresh(const Player& player, std::int64_t nowMs) const {
    return nowMs - player.seenMs < expiryMs_;
}

// A name in a seat is not enough: the player's own record must still point at this match. One who
// moved on, or whose id was claimed anew, thus counts as gone from its old seat.
bool MemoryMatchStore::Alive(const std::string& playerId, const std::string& matchId,
                             std::int64_t nowMs) const {
    if (playerId.empty()) {
        return false;
    }
    const auto found = players_.find(playerId);
    return found != players_.end() && found->second.match == matchId && Fresh(found->second, nowMs);
}

// Sets found only on Ok. A record past its expiry counts as unknown even before Sweep removes it,
// so the id can be claimed again with a new secret.
StoreOutcome MemoryMatchStore::Authenticate(const std::string& playerId, const std::string& secretDigest,
                                            std::int64_t nowMs, Player*& found) {
    const auto record = players_.find(playerId);
    if (record == players_.end() || !Fresh(record->second, nowMs)) {
        return StoreOutcome::NotInMatch;
    }
    if (!SameSecret(record->second.secretDigest, secretDigest)) {
        return StoreOutcome::Forbidden;
    }
    found = &record->second;
    return StoreOutcome::Ok;
}

// Opens a match with the player in the server seat, at the tail of its version's queue. It does
// not touch the player's record: the caller must store the returned id there, or Alive will reject
// the seat.
std::string MemoryMatchStore::WaitAlone(const std::string& playerId, int netcodeVersion, FreshIds& fresh) {
    std::string id = std::move(fresh.ids[fresh.used++]);
    Match& match = matches_[id];
    match.server = playerId;
    match.netcodeVersion = netcodeVersion;
    waiting_[netcodeVersion].push_back(id);
    return id;
}

// Returns the match the player should be in: the same id when the partner is alive or not yet
// there, a new one when the partner is gone, empty when the player holds no seat.
std::string MemoryMatchStore::Mend(const std::string& playerId, const std::string& matchId,
                                   std::int64_t nowMs, FreshIds& fresh) {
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
    // The version was copied first because match refers into the erased entry. The new match
    // starts with both ready flags down, so an earlier acceptance does not pass to the next
    // partner.
    matches_.erase(found);
    return WaitAlone(playerId, version, fresh);
}

// Dissolves the match for both seats and settles the partner's record. The leaver's own record
// still holds the old id afterwards; the caller has to replace or clear it.
void MemoryMatchStore::LeaveMatch(const std::string& playerId, const std::string& matchId, std::int64_t nowMs,
                                  FreshIds& fresh) {
    const auto found = matches_.find(matchId);
    if (found == matches_.end()) {
        return;
    }
    // A copy, since the partner's name and the status are read after the entry is erased.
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
        match.status == MatchStatus::Forming ? WaitAlone(partner, match.netcodeVersion, fresh) : "";
}

// Takes the oldest usable match of this version. With A and B queued and A's server silent, A is
// popped and erased and the player gets B's client seat. An entry is popped for good either way,
// so a match that fills up is no longer on offer.
std::string MemoryMatchStore::Pair(const std::string& playerId, int netcodeVersion, std::int64_t nowMs,
                                   FreshIds& fresh) {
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
    return WaitAlone(playerId, netcodeVersion, fresh);
}

// The id must exist, as at() throws otherwise. A seat whose player record is gone shows as free.
// Callers touch the player first so that the view carries the new time.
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
    // What takes time is done before the lock is taken.
    const std::string givenDigest = SecretDigest(player.secret);
    std::string newSecret = RandomHex(16);
    std::string newDigest = SecretDigest(newSecret);
    // Two ids are enough: one can go to Mend or to the partner LeaveMatch sends back to waiting,
    // the other to Pair.
    FreshIds fresh{{NewMatchId(), NewMatchId()}};
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (reply.outcome == StoreOutcome::Forbidden) {
        return reply;
    }
    if (reply.outcome == StoreOutcome::NotInMatch) {
        reply.newPlayerSecret = std::move(newSecret);
        // An expired record still in the map is overwritten whole, so whoever claims the id does
        // not inherit the old match.
        record = &players_[player.playerId];
        *record = Player{std::move(newDigest), {}, 0};
        activity_.CountSearch(now);
        reply.outcome = StoreOutcome::Ok;
    }
    std::string matchId = Mend(player.playerId, record->match, now, fresh);
    if (!matchId.empty() && matches_.at(matchId).netcodeVersion != netcodeVersion) {
        LeaveMatch(player.playerId, matchId, now, fresh);
        matchId.clear();
    }
    if (matchId.empty()) {
        matchId = Pair(player.playerId, netcodeVersion, now, fresh);
    }
    // Pair fills only the match's side; the player's side is linked here.
    record = &players_.at(player.playerId);
    record->match = matchId;
    Touch(player.playerId, *record, now);
    reply.match = View(matchId);
    return reply;
}

StoreReply MemoryMatchStore::FlagReady(const PlayerCredentials& player) {
    const std::string givenDigest = SecretDigest(player.secret);
    std::string matchSecret = RandomHex(16);
    FreshIds fresh{{NewMatchId(), NewMatchId()}};
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (reply.outcome != StoreOutcome::Ok) {
        return reply;
    }
    // Mending comes first, so the flag is never set beside a partner who has expired.
    record->match = Mend(player.playerId, record->match, now, fresh);
    Touch(player.playerId, *record, now);
    if (record->match.empty()) {
        reply.outcome = StoreOutcome::NotInMatch;
        return reply;
    }
    Match& match = matches_.at(record->match);
    // Only a full match can be accepted: a ready flag must never carry over to a partner not yet seen.
    if (!match.server.empty() && !match.client.empty()) {
        (match.server == player.playerId ? match.serverReady : match.clientReady) = true;
        // Runs once per match, as the status then leaves Forming: repeating the flag neither
        // changes the secret nor counts the game again.
        if (match.serverReady && match.clientReady && match.status == MatchStatus::Forming) {
            match.status = MatchStatus::Hosting;
            match.secret = std::move(matchSecret);
            activity_.CountGame(now);
        }
    }
    reply.match = View(record->match);
    return reply;
}

// The record stays with its secret until it expires, so the id remains held after leaving.
StoreOutcome MemoryMatchStore::Leave(const PlayerCredentials& player) {
    const std::string givenDigest = SecretDigest(player.secret);
    FreshIds fresh{{NewMatchId(), NewMatchId()}};
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    Player* record = nullptr;
    const StoreOutcome outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (outcome != StoreOutcome::Ok) {
        return outcome == StoreOutcome::NotInMatch ? StoreOutcome::Ok : outcome;
    }
    if (!record->match.empty()) {
        LeaveMatch(player.playerId, record->match, now, fresh);
    }
    record = &players_.at(player.playerId);
    record->match.clear();
    Touch(player.playerId, *record, now);
    return StoreOutcome::Ok;
}

StoreStatus MemoryMatchStore::Status() {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    StoreStatus status;
    for (const auto& [id, player] : players_) {
        // Expired players may still be in the map between sweeps, hence the freshness test.
        if (!player.match.empty() && Fresh(player, now)) {
            ++status.activePlayers;
        }
    }
    status.lastTenMinutes = activity_.Last(10, now);
    status.lastTwelveHours = activity_.Last(12 * 60, now);
    return status;
}

// Both times must be equal, since Sweep recognises a player's latest entry by them. Touched at
// 1000 and 4000 with a 10000 ms expiry, a player survives the first entry and goes with the
// second, at 14000.
void MemoryMatchStore::Touch(const std::string& playerId, Player& record, std::int64_t nowMs) {
    record.seenMs = nowMs;
    touches_.emplace_back(nowMs, playerId);
}

void MemoryMatchStore::Sweep() {
    const std::int64_t now = WallClockMs();
    std::lock_guard lock(mutex_);
    // Oldest touches first; a player touched again since has a later entry and is passed over here.
    bool removed = false;
    while (!touches_.empty() && now - touches_.front().first >= expiryMs_) {
        const auto [seenMs, playerId] = std::move(touches_.front());
        touches_.pop_front();
        const auto player = players_.find(playerId);
        if (player == players_.end() || player->second.seenMs != seenMs) {
            continue;
        }
        const std::string matchId = player->second.match;
        players_.erase(player);
        removed = true;
        const auto match = matches_.find(matchId);
        // A living partner keeps the match for now; its next check-in or ready flag finds the
        // empty place through Mend.
        if (match != matches_.end() && !Alive(match->second.server, matchId, now) &&
            !Alive(match->second.client, matchId, now)) {
            matches_.erase(match);
        }
    }
    // Requiring a removal limits this to the sweep that emptied the store, instead of repeating it
    // on every idle one.
    if (removed && players_.empty() && matches_.empty()) {
        // Quiet again: hand the memory of the busy spell back to the system.
        players_ = {};
        matches_ = {};
        // With no matches left, ids still queued here are all stale.
        waiting_ = {};
        touches_ = {};
        malloc_trim(0);
    }
}

std::optional<StoreHoldings> MemoryMatchStore::Holdings() {
    std::lock_guard lock(mutex_);
    return StoreHoldings{static_cast<std::int64_t>(players_.size()),
                         static_cast<std::int64_t>(matches_.size())};
}

}  // namespace sixdice::services
