/*
 * Keeps players, matches and queues of waiting matches in memory behind one mutex. CheckIn,
 * FlagReady and Leave share a path: digests and random values first, then the lock, a small sweep,
 * Authenticate, the change to the match, and Touch. A record names its match and a match names its
 * players, and the two may disagree for a while; Mend and Alive settle what still holds. Expiry
 * works through queues of time and id, where a record touched again leaves old entries behind to
 * be skipped. Only the public operations take the lock; their helpers rely on it being held.
 */
#include "matchmaker/MemoryMatchStore.h"

#include "http/Secrets.h"
#include "http/WallClock.h"
#include "matchmaker/MatchIds.h"

#include <malloc.h>

#include <algorithm>

namespace sixdice::services {

namespace {

// Every operation sweeps this many expired records of each kind: more than it adds, so the sweep keeps up
// under load without ever holding the lock for long.
constexpr int kSweepPerOperation = 4;
// The timer's sweep takes the lock for this many at a time.
constexpr int kSweepChunk = 256;
// Growing a table past its buckets rehashes all of it under the lock: the tables start this large.
constexpr std::size_t kMostReserved = std::size_t{1} << 20;

}  // namespace

// A claim lasts at least as long as a seat, so that no id comes free while its player is still
// seated: with an expiry of 10000 and a claimExpiry of 5000, claimMs_ is 10000.
MemoryMatchStore::MemoryMatchStore(MatchStoreOptions options, Clock clock)
    : options_(options),
      expiryMs_(options.expiry.count()),
      claimMs_(std::max(options.claimExpiry.count(), options.expiry.count())),
      formingMs_(options.formingTimeout.count()),
      clock_(clock ? std::move(clock) : Clock(WallClockMs)) {
    // The default limit of 1000000 is below the cap of 1048576, so the tables get room for all of
    // it; a higher limit reserves only the cap.
    const std::size_t reserved = std::min(options_.maxRecords, kMostReserved);
    players_.reserve(reserved);
    matches_.reserve(reserved);
}

MemoryMatchStore::Player* MemoryMatchStore::FindPlayer(const std::string& playerId) {
    ++lookups_;
    const auto found = players_.find(playerId);
    return found == players_.end() ? nullptr : &found->second;
}

MemoryMatchStore::Match* MemoryMatchStore::FindMatch(const std::string& matchId) {
    ++lookups_;
    const auto found = matches_.find(matchId);
    return found == matches_.end() ? nullptr : &found->second;
}

// The bound agrees with the >= of the sweep: with an expiry of 10000, a player seen 9999 ms ago
// keeps its seat and one seen 10000 ms ago has lost it, whether or not the sweep has come by.
bool MemoryMatchStore::SeatFresh(const Player& player, std::int64_t nowMs) const {
    return nowMs - player.seenMs < expiryMs_;
}

// Being named by the match is not enough: the player's own record must point back at it, so a
// player who has moved on counts as gone here even while active elsewhere.
bool MemoryMatchStore::Alive(const std::string& playerId, const std::string& matchId, std::int64_t nowMs) {
    if (playerId.empty()) {
        return false;
    }
    const Player* player = FindPlayer(playerId);
    return player != nullptr && player->match == matchId && SeatFresh(*player, nowMs);
}

// Gives NotInMatch for an id that is unknown or whose claim has run out; CheckIn then claims it,
// and Leave has nothing to do. found is set only with Ok. The seat is not looked at, so a player
// who has lost it can still prove its id.
StoreOutcome MemoryMatchStore::Authenticate(const std::string& playerId, const std::string& secretDigest,
                                            std::int64_t nowMs, Player*& found) {
    Player* record = FindPlayer(playerId);
    if (record == nullptr || nowMs - record->seenMs >= claimMs_) {
        return StoreOutcome::NotInMatch;
    }
    if (!SameSecret(record->secretDigest, secretDigest)) {
        return StoreOutcome::Forbidden;
    }
    found = record;
    return StoreOutcome::Ok;
}

// Every change to a record's match goes through here to keep seated_ right: the sum is +1 on
// taking a seat, -1 on losing it, and 0 on moving between matches or staying.
void MemoryMatchStore::Seat(Player& record, std::string matchId) {
    seated_ += static_cast<int>(!matchId.empty()) - static_cast<int>(!record.match.empty());
    record.match = std::move(matchId);
}

void MemoryMatchStore::EraseMatch(const std::string& matchId) {
    matches_.erase(matchId);
}

// A match with one live player left is kept, for that player's next Mend to deal with.
void MemoryMatchStore::EraseIfDead(const std::string& matchId, std::int64_t nowMs) {
    const Match* match = FindMatch(matchId);
    if (match != nullptr && !Alive(match->server, matchId, nowMs) && !Alive(match->client, matchId, nowMs)) {
        EraseMatch(matchId);
    }
}

// Opens a match with the player in the server seat and queues it behind the others of its version.
// The caller must still Seat the player: until the record points here, Alive takes the match for
// abandoned.
std::string MemoryMatchStore::WaitAlone(const std::string& playerId, int netcodeVersion, std::int64_t nowMs,
                                        FreshIds& fresh) {
    // Two prepared ids are enough for one operation: a check-in may need one for the partner it
    // leaves and one for the player itself.
    std::string id = std::move(fresh.ids[fresh.used++]);
    Match& match = matches_[id];
    match.server = playerId;
    match.netcodeVersion = netcodeVersion;
    match.touchedMs = nowMs;
    matchExpiries_.emplace_back(nowMs, id);
    waiting_[netcodeVersion].push_back(id);
    return id;
}

// Returns the match the player may stay in, or an empty id when it has to search again. It may
// erase the match and unseat the partner, but it leaves the player's own record alone, so the
// caller must pass the outcome on to Seat.
std::string MemoryMatchStore::Mend(const std::string& playerId, const std::string& matchId,
                                   std::int64_t nowMs) {
    if (matchId.empty()) {
        return {};
    }
    Match* match = FindMatch(matchId);
    // The record may name a match that a partner's request has erased, since erasing a match does
    // not touch its players' records.
    if (match == nullptr || (match->server != playerId && match->client != playerId)) {
        return {};
    }
    const bool isServer = match->server == playerId;
    const std::string partner = isServer ? match->client : match->server;
    if (match->status != MatchStatus::Forming) {
        // A game this player was shown is being played or is over: whatever it asks now is a new search.
        // The match stays for the partner until it has seen it too or falls silent.
        if (isServer ? match->serverSawHosting : match->clientSawHosting) {
            return {};
        }
        // A partner who has seen it is setting the game up, silent or searching again: this one joins it.
        if (isServer ? match->clientSawHosting : match->serverSawHosting) {
            return matchId;
        }
        if (!partner.empty() && !Alive(partner, matchId, nowMs)) {
            EraseMatch(matchId);
            return {};
        }
        return matchId;
    }
    if (partner.empty()) {
        return matchId;
    }
    if (!Alive(partner, matchId, nowMs)) {
        // The survivor does not keep the half-empty match, because its ready flag would still be
        // set when the next partner joined.
        EraseMatch(matchId);
        return {};
    }
    // The time runs from when the second player joined, so waiting alone does not count. With the
    // default of 30000, a match filled at 5000 is dissolved by the first request of either player
    // from 35000 on.
    if (nowMs - match->fullSinceMs >= formingMs_) {
        // Nobody set it up in time (a Ready was lost): both search again and may well be paired anew.
        EraseMatch(matchId);
        if (Player* other = FindPlayer(partner)) {
            Seat(*other, {});
        }
        return {};
    }
    return matchId;
}

void MemoryMatchStore::LeaveMatch(const std::string& playerId, const std::string& matchId, std::int64_t nowMs,
                                  FreshIds& fresh) {
    const Match* found = FindMatch(matchId);
    if (found == nullptr || (found->server != playerId && found->client != playerId)) {
        return;
    }
    // A copy, because EraseMatch destroys the original while partner still has to refer to one of
    // its names.
    const Match match = *found;
    EraseMatch(matchId);
    const std::string& partner = match.server == playerId ? match.client : match.server;
    // Alive reads only the players' records, so it can still answer for the erased id. Once it has
    // said yes, the FindPlayer below cannot return null.
    if (!Alive(partner, matchId, nowMs)) {
        return;
    }
    // A started game's partner is busy playing: its search is over. A forming match's partner searches on.
    Player& other = *FindPlayer(partner);
    // The partner is paired at once, without having asked, and learns of its new match at its next
    // request.
    Seat(other, match.status == MatchStatus::Forming ? Pair(partner, match.netcodeVersion, {}, nowMs, fresh)
                                                     : std::string());
}

// Returns the match to sit in: the one waiting longest that can be joined, else own, else a new
// one. own is the match in which the player already waits alone, or empty. Erasing a match leaves
// its id in the queue, so each entry is checked as it comes up.
std::string MemoryMatchStore::Pair(const std::string& playerId, int netcodeVersion, const std::string& own,
                                   std::int64_t nowMs, FreshIds& fresh) {
    const auto queue = waiting_.find(netcodeVersion);
    while (queue != waiting_.end() && !queue->second.empty()) {
        // Copied, since pop_front destroys the entry.
        const std::string candidate = queue->second.front();
        // Whoever stands before own has waited longer. With first and second in the queue,
        // second's player joins first, and second is erased and its entry skipped later; first's
        // player, asking before that, meets its own match and stays at the front.
        if (candidate == own) {
            return own;
        }
        queue->second.pop_front();
        Match* match = FindMatch(candidate);
        if (match == nullptr) {
            continue;
        }
        // Joining needs a forming match with a free client seat, whose server is someone else and
        // still alive in it. An entry that fails this has already left the queue and is not put
        // back.
        if (match->client.empty() && match->status == MatchStatus::Forming && match->server != playerId &&
            Alive(match->server, candidate, nowMs)) {
            match->client = playerId;
            match->fullSinceMs = nowMs;
            if (!own.empty()) {
                EraseMatch(own);
            }
            return candidate;
        }
        EraseIfDead(candidate, nowMs);
    }
    if (queue != waiting_.end()) {
        // No version keeps a structure of its own while nobody of it waits.
        waiting_.erase(queue);
    }
    return own.empty() ? WaitAlone(playerId, netcodeVersion, nowMs, fresh) : own;
}

// The match must exist, or at throws. Building the view is what counts as having seen Hosting:
// from then on Mend no longer keeps the player in this match.
MatchView MemoryMatchStore::Show(const std::string& matchId, const std::string& playerId) {
    Match& match = matches_.at(matchId);
    if (match.status != MatchStatus::Forming) {
        (match.server == playerId ? match.serverSawHosting : match.clientSawHosting) = true;
    }
    const auto seat = [this](const std::string& seated) {
        const Player* player = seated.empty() ? nullptr : FindPlayer(seated);
        // A seated id whose record has been forgotten shows as a free seat.
        return player == nullptr ? SeatView{} : SeatView{seated, player->seenMs};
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

// Renews the seat, the claim and the match together. New entries are appended and the old ones
// left where they are, for the sweep to skip by their outdated time. Call it only after Seat: the
// lookup of record.match is not checked, so the id must be that of an existing match or empty.
void MemoryMatchStore::Touch(const std::string& playerId, Player& record, std::int64_t nowMs) {
    if (record.seatExpired) {
        record.seatExpired = false;
        --claimOnly_;
    }
    record.seenMs = nowMs;
    seatExpiries_.emplace_back(nowMs, playerId);
    if (!record.match.empty()) {
        FindMatch(record.match)->touchedMs = nowMs;
        matchExpiries_.emplace_back(nowMs, record.match);
    }
}

StoreReply MemoryMatchStore::CheckIn(const PlayerCredentials& player, int netcodeVersion) {
    // What takes time is done before the lock is taken.
    const std::string givenDigest = SecretDigest(player.secret);
    std::string newSecret = RandomHex(16);
    std::string newDigest = SecretDigest(newSecret);
    FreshIds fresh{{NewMatchId(), NewMatchId()}};
    std::lock_guard lock(mutex_);
    // Read under the lock, so that entries join the expiry queues in the order in which the
    // operations read their times.
    const std::int64_t now = clock_();
    // The sweep comes before any record is looked up, because it may erase records and leave
    // pointers to them dangling.
    SweepSome(now, kSweepPerOperation);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (reply.outcome == StoreOutcome::Forbidden) {
        return reply;
    }
    // Here NotInMatch means that the id can be claimed: it has no record, or one whose claim ran
    // out, which is reused under a new secret.
    if (reply.outcome == StoreOutcome::NotInMatch) {
        record = FindPlayer(player.playerId);
        if (record == nullptr) {
            if (players_.size() >= options_.maxRecords) {
                // Make room by forgetting the id that has been silent longest; seats are never given up.
                while (!claimExpiries_.empty() && record == nullptr) {
                    const auto [seenMs, oldest] = std::move(claimExpiries_.front());
                    claimExpiries_.pop_front();
                    const auto found = players_.find(oldest);
                    // An entry counts only if the id has been silent since: the same seenMs and
                    // the seat still expired. Others are dropped and the search goes on; if none
                    // fits, the reply is Full.
                    if (found != players_.end() && found->second.seenMs == seenMs &&
                        found->second.seatExpired) {
                        players_.erase(found);
                        --claimOnly_;
                        record = &players_[player.playerId];
                    }
                }
                if (record == nullptr) {
                    reply.outcome = StoreOutcome::Full;
                    return reply;
                }
            } else {
                record = &players_[player.playerId];
            }
        } else if (!record->match.empty()) {
            // A claim that ran out before the sweep came to it.
            const std::string old = record->match;
            Seat(*record, {});
            EraseIfDead(old, now);
        }
        record->secretDigest = std::move(newDigest);
        reply.newPlayerSecret = std::move(newSecret);
        reply.outcome = StoreOutcome::Ok;
    }
    record->countedMinute = activity_.CountPlayer(record->countedMinute, now);
    std::string matchId = Mend(player.playerId, record->match, now);
    // A player who comes back with another version cannot stay: it leaves the match, and a partner
    // in a forming match searches on with the old version.
    if (!matchId.empty() && matches_.at(matchId).netcodeVersion != netcodeVersion) {
        LeaveMatch(player.playerId, matchId, now, fresh);
        matchId.clear();
    }
    if (matchId.empty()) {
        matchId = Pair(player.playerId, netcodeVersion, {}, now, fresh);
    } else if (const Match& match = matches_.at(matchId);
               match.client.empty() && match.status == MatchStatus::Forming) {
        // Still waiting alone: the player moves if someone has waited longer, and otherwise keeps
        // its match and its id.
        matchId = Pair(player.playerId, netcodeVersion, matchId, now, fresh);
    }
    // The order matters: Touch needs the new match in the record, and Show reads the time that
    // Touch has set.
    Seat(*record, std::move(matchId));
    Touch(player.playerId, *record, now);
    reply.match = Show(record->match, player.playerId);
    return reply;
}

// The first player's call only sets a flag. The second's turns the match to Hosting, stores the
// secret and counts the game, just once because the status is then no longer Forming. The first
// player sees Hosting at its next check-in.
StoreReply MemoryMatchStore::FlagReady(const PlayerCredentials& player) {
    const std::string givenDigest = SecretDigest(player.secret);
    std::string matchSecret = RandomHex(16);
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    SweepSome(now, kSweepPerOperation);
    StoreReply reply;
    Player* record = nullptr;
    reply.outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (reply.outcome != StoreOutcome::Ok) {
        return reply;
    }
    // Mend may find the match gone or dissolve it, so the seat is brought up to date before a flag
    // is set. Touch renews the claim even of a player who turns out to be in no match.
    Seat(*record, Mend(player.playerId, record->match, now));
    Touch(player.playerId, *record, now);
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
            match.secret = std::move(matchSecret);
            activity_.CountGame(now);
        }
    }
    reply.match = Show(record->match, player.playerId);
    return reply;
}

// A wrong secret is passed on as Forbidden, while an id without a valid claim gives Ok. The record
// stays after leaving, so the id remains bound to its secret.
StoreOutcome MemoryMatchStore::Leave(const PlayerCredentials& player) {
    const std::string givenDigest = SecretDigest(player.secret);
    FreshIds fresh{{NewMatchId(), NewMatchId()}};
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    SweepSome(now, kSweepPerOperation);
    Player* record = nullptr;
    const StoreOutcome outcome = Authenticate(player.playerId, givenDigest, now, record);
    if (outcome != StoreOutcome::Ok) {
        return outcome == StoreOutcome::NotInMatch ? StoreOutcome::Ok : outcome;
    }
    if (!record->match.empty()) {
        LeaveMatch(player.playerId, record->match, now, fresh);
    }
    Seat(*record, {});
    Touch(player.playerId, *record, now);
    return StoreOutcome::Ok;
}

StoreStatus MemoryMatchStore::Status() {
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    StoreStatus status;
    // Seat keeps this count, so nothing has to be walked here; a silent player is in it until a
    // sweep or another operation unseats it.
    status.activePlayers = static_cast<int>(seated_);
    status.lastTenMinutes = activity_.Last(10, now);
    status.lastTwelveHours = activity_.Last(12 * 60, now);
    return status;
}

// Looks at up to budget entries of each queue, skipped ones included, and returns whether more are
// due. With an expiry of 10000, a player seen at 5000 and 12000 has two entries: at 15000 the
// first is due but no longer matches seenMs and is dropped, and the second decides at 22000.
bool MemoryMatchStore::SweepSome(std::int64_t nowMs, int budget) {
    // Oldest first; a record touched again since has a later entry and is passed over here.
    for (int i = 0; i < budget && !seatExpiries_.empty() && nowMs - seatExpiries_.front().first >= expiryMs_;
         ++i) {
        auto [seenMs, playerId] = std::move(seatExpiries_.front());
        seatExpiries_.pop_front();
        Player* player = FindPlayer(playerId);
        // Two requests in the same millisecond leave two equal entries; the seatExpired test keeps
        // the second from counting the player in claimOnly_ again.
        if (player == nullptr || player->seenMs != seenMs || player->seatExpired) {
            continue;
        }
        const std::string matchId = player->match;
        Seat(*player, {});
        if (!matchId.empty()) {
            EraseIfDead(matchId, nowMs);
        }
        player->seatExpired = true;
        ++claimOnly_;
        // The claim is dated from the player's last request, not from this sweep.
        claimExpiries_.emplace_back(seenMs, std::move(playerId));
        swept_ = true;
    }
    for (int i = 0; i < budget && !claimExpiries_.empty() && nowMs - claimExpiries_.front().first >= claimMs_;
         ++i) {
        const auto [seenMs, playerId] = std::move(claimExpiries_.front());
        claimExpiries_.pop_front();
        const auto player = players_.find(playerId);
        // A record with seatExpired set sits in no match, so erasing it cannot upset seated_.
        if (player != players_.end() && player->second.seenMs == seenMs && player->second.seatExpired) {
            players_.erase(player);
            --claimOnly_;
        }
    }
    // A match nobody seated in has touched for the expiry is over, whatever order its players left in.
    for (int i = 0;
         i < budget && !matchExpiries_.empty() && nowMs - matchExpiries_.front().first >= expiryMs_; ++i) {
        const auto [touchedMs, matchId] = std::move(matchExpiries_.front());
        matchExpiries_.pop_front();
        const Match* match = FindMatch(matchId);
        if (match != nullptr && match->touchedMs == touchedMs) {
            EraseMatch(matchId);
            swept_ = true;
        }
    }
    const auto due = [nowMs](const Expiries& expiries, std::int64_t after) {
        return !expiries.empty() && nowMs - expiries.front().first >= after;
    };
    return due(seatExpiries_, expiryMs_) || due(claimExpiries_, claimMs_) || due(matchExpiries_, expiryMs_);
}

void MemoryMatchStore::Sweep() {
    bool more = true;
    while (more) {
        // The lock is let go between chunks so that waiting requests can get in, and the clock is
        // read afresh for each chunk.
        std::lock_guard lock(mutex_);
        more = SweepSome(clock_(), kSweepChunk);
    }
    bool quiet = false;
    {
        std::lock_guard lock(mutex_);
        // swept_ limits this to once after a busy spell, not at every call while the store stays
        // empty.
        quiet = swept_ && players_.empty() && matches_.empty();
        if (quiet) {
            swept_ = false;
            // With no match left, the queues can hold only the ids of erased ones.
            waiting_.clear();
            seatExpiries_.shrink_to_fit();
            claimExpiries_.shrink_to_fit();
            matchExpiries_.shrink_to_fit();
        }
    }
    // Done after the lock is released, so that no request waits for it.
    if (quiet) {
        // Quiet again: hand the memory of the busy spell back to the system.
        malloc_trim(0);
    }
}

std::optional<StoreHoldings> MemoryMatchStore::Holdings() {
    std::lock_guard lock(mutex_);
    const auto ids = static_cast<std::int64_t>(players_.size());
    // Each record is a claim; taking away those whose seat has been swept leaves the players still
    // counted as seated or recently seen.
    return StoreHoldings{ids - claimOnly_, static_cast<std::int64_t>(matches_.size()), ids};
}

// Counts calls of FindPlayer and FindMatch; direct access to the tables, as in the sweep of
// claims, is not included.
std::uint64_t MemoryMatchStore::RecordsLookedUp() {
    std::lock_guard lock(mutex_);
    return lookups_;
}

}  // namespace sixdice::services
