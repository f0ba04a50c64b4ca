/*
 * Keeps the relay's matches in memory, from creation through joining and connecting to expiry or
 * destruction, with one mutex guarding all of it. Creating or joining a match issues a random
 * token, of which only the digest is stored; the relay side later trades that token for a seat
 * through Claim and gives the connection back through Left. A match with no connections ages until
 * Expire forgets it. Listings are served from two indexes that must be updated around each change
 * to whether a match is listable, and private helpers expect the caller to hold the mutex.
 */
#include "relay/RelayRegistry.h"

#include "http/Secrets.h"

#include <algorithm>
#include <utility>

namespace sixdice::services {

namespace {

std::uint64_t RandomNetworkId() {
    std::uint64_t id = 0;
    const std::string hex = RandomHex(8);
    for (const char c : hex) {
        // Folds in one hex digit at a time, so "1f" becomes 1 * 16 + 15 = 31. Letters must be
        // lower case for the arithmetic to hold.
        id = id * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // Zero is kept free because refusals and the event log use it to mean no match.
    return id == 0 ? 1 : id;
}

RelayOutcome Refusal(std::string text) {
    return RelayOutcome{false, std::move(text), 0, {}};
}

RelayOutcome Success(std::uint64_t networkId, std::string token) {
    return RelayOutcome{true, {}, networkId, std::move(token)};
}

}  // namespace

RelayRegistry::RelayRegistry(std::int64_t idleMs, RelayLimits limits) : idleMs_(idleMs), limits_(limits) {}

std::optional<std::string> RelayRegistry::SpendCreate(const std::string& creator, std::int64_t nowMs) {
    const bool known = creators_.contains(creator);
    CreateBucket& bucket = creators_[creator];
    // A new address starts with a full burst. With the defaults it can create 20 matches at once,
    // is refused the 21st, and gains one more create per 1000 ms.
    if (!known) {
        bucket.tokens = limits_.createBurst;
        bucket.refilledMs = nowMs;
    }
    // Refill is worked out from the time passed and keeps fractions: 500 ms add 0.5, which is not
    // yet enough for a create. The cap stops a long pause from saving up more than one burst.
    bucket.tokens =
        std::min(limits_.createBurst, bucket.tokens + static_cast<double>(nowMs - bucket.refilledMs) /
                                                          static_cast<double>(limits_.createEveryMs));
    bucket.refilledMs = nowMs;
    // Checked before a token is taken, so a refusal here costs the address none of its allowance.
    if (bucket.open >= limits_.matchesPerAddress) {
        return "this address holds as many matches as it may";
    }
    if (bucket.tokens < 1) {
        return "too many matches created from this address; try again later";
    }
    bucket.tokens -= 1;
    bucket.open += 1;
    return std::nullopt;
}

std::string RelayRegistry::NewToken(std::uint64_t networkId, RelaySide side) {
    std::string token = RandomHex(16);
    // The plain token leaves only through the return value; the map holds its digest, so a token
    // cannot be read back later.
    seats_[SecretDigest(token)] = Seat{networkId, side, false};
    return token;
}

RelayOutcome RelayRegistry::Create(const RelayMatchRequest& request, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (request.size != 2) {
        return Refusal("the relay carries matches of exactly 2 players");
    }
    if (matches_.size() >= limits_.maxMatches) {
        return Refusal("the relay holds as many matches as it may");
    }
    // Comes after the size and capacity checks because it charges the address: from here on the
    // create must succeed, or the open count would stay too high.
    if (const std::optional<std::string> refusal = SpendCreate(request.creator, nowMs)) {
        return Refusal(*refusal);
    }
    std::uint64_t networkId = RandomNetworkId();
    while (matches_.contains(networkId)) {
        networkId = RandomNetworkId();
    }
    Match& match = matches_[networkId];
    // Network ids are random, so the sequence is what gives listings their creation order.
    match.sequence = nextSequence_++;
    match.request = request;
    match.listed = request.advertise;
    match.passwordDigest = request.password.empty() ? "" : SecretDigest(request.password);
    // The stored request is a copy; once the digest is taken, the plain password is wiped from it.
    match.request.password.clear();
    // The idle time starts at creation, so a match whose host never connects expires too.
    match.emptySinceMs = nowMs;
    RelayOutcome outcome = Success(networkId, NewToken(networkId, RelaySide::Host));
    match.hostTokenDigest = SecretDigest(outcome.token);
    // Must come last, since it reads the sequence, the listed flag and the request set above.
    Index(networkId, match);
    return outcome;
}

void RelayRegistry::Index(std::uint64_t networkId, const Match& match) {
    if (Listable(match)) {
        listedByDomain_[match.request.domain][match.sequence] = networkId;
        listedByName_[{match.request.domain, match.request.name}][match.sequence] = networkId;
    }
}

// Has to run while the match still has the state it was indexed under. Once it is no longer
// listable this returns early and would leave a stale entry behind.
void RelayRegistry::Unindex(std::uint64_t, const Match& match) {
    if (!Listable(match)) {
        return;
    }
    const auto unlist = [&](auto& index, const auto& key) {
        const auto found = index.find(key);
        if (found != index.end()) {
            found->second.erase(match.sequence);
            // Empty inner maps are removed so that names and domains no longer in use do not pile
            // up.
            if (found->second.empty()) {
                index.erase(found);
            }
        }
    };
    unlist(listedByDomain_, match.request.domain);
    unlist(listedByName_, std::make_pair(match.request.domain, match.request.name));
}

std::vector<RelayListing> RelayRegistry::List(const RelayListQuery& query) const {
    std::lock_guard lock(mutex_);
    const InOrder* candidates = nullptr;
    if (query.nameFilter.empty()) {
        const auto found = listedByDomain_.find(query.domain);
        candidates = found == listedByDomain_.end() ? nullptr : &found->second;
    } else {
        const auto found = listedByName_.find({query.domain, query.nameFilter});
        candidates = found == listedByName_.end() ? nullptr : &found->second;
    }
    std::vector<RelayListing> page;
    if (candidates == nullptr) {
        return page;
    }
    // Pages count from zero: page 2 with a size of 10 skips 20 matches. Private matches filtered
    // out below do not count towards the skip.
    std::size_t skip = static_cast<std::size_t>(query.page) * static_cast<std::size_t>(query.pageSize);
    for (const auto& [sequence, networkId] : *candidates) {
        // Relies on the indexes never naming a forgotten match; at would throw otherwise.
        const Match& match = matches_.at(networkId);
        const bool isPrivate = !match.passwordDigest.empty();
        if (query.filterOutPrivate && isPrivate) {
            continue;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        page.push_back(RelayListing{networkId, match.request.name, 1, match.request.size, isPrivate,
                                    match.request.domain});
        if (page.size() >= static_cast<std::size_t>(query.pageSize)) {
            break;
        }
    }
    return page;
}

RelayOutcome RelayRegistry::Join(std::uint64_t networkId, const std::string& password, int domain) {
    std::lock_guard lock(mutex_);
    const auto found = matches_.find(networkId);
    // A match in another domain gets the same answer as one that does not exist.
    if (found == matches_.end() || found->second.request.domain != domain) {
        return Refusal("no such match");
    }
    Match& match = found->second;
    const std::string given = password.empty() ? "" : SecretDigest(password);
    if (!SameSecret(given, match.passwordDigest)) {
        return Refusal("wrong password");
    }
    if (match.clientJoined) {
        return Refusal("the match is full");
    }
    // Unindex goes before the flag changes, because a match with its client seat taken is no
    // longer listable. Nothing sets the flag back, so the seat stays taken even after the client
    // leaves.
    Unindex(networkId, match);
    match.clientJoined = true;
    RelayOutcome outcome = Success(networkId, NewToken(networkId, RelaySide::Client));
    match.clientTokenDigest = SecretDigest(outcome.token);
    return outcome;
}

// The pointer leads into matches_ and is good only while the caller holds the mutex. The refusal
// is written only when the result is null.
RelayRegistry::Match* RelayRegistry::HostsMatch(std::uint64_t networkId, const std::string& hostToken,
                                                int domain, RelayOutcome& refusal) {
    const auto found = matches_.find(networkId);
    if (found == matches_.end() || found->second.request.domain != domain) {
        refusal = Refusal("no such match");
        return nullptr;
    }
    if (!SameSecret(SecretDigest(hostToken), found->second.hostTokenDigest)) {
        refusal = Refusal("only the match's host may do that");
        return nullptr;
    }
    return &found->second;
}

RelayOutcome RelayRegistry::SetListed(std::uint64_t networkId, const std::string& hostToken, bool listed,
                                      int domain) {
    std::lock_guard lock(mutex_);
    RelayOutcome outcome;
    Match* match = HostsMatch(networkId, hostToken, domain, outcome);
    if (match == nullptr) {
        return outcome;
    }
    Unindex(networkId, *match);
    match->listed = listed;
    Index(networkId, *match);
    return Success(networkId, {});
}

RelayOutcome RelayRegistry::Destroy(std::uint64_t networkId, const std::string& hostToken, int domain) {
    std::lock_guard lock(mutex_);
    RelayOutcome outcome;
    if (HostsMatch(networkId, hostToken, domain, outcome) == nullptr) {
        return outcome;
    }
    Forget(networkId);
    // Connected peers belong to the relay's thread, so the HTTP thread only queues the id for
    // TakeDestroyed to hand over.
    destroyed_.push_back(networkId);
    return Success(networkId, {});
}

// The id must exist, as the lookup is not checked. The match is erased last because the index
// keys, creator and token digests are all read from it.
void RelayRegistry::Forget(std::uint64_t networkId) {
    const auto found = matches_.find(networkId);
    Unindex(networkId, found->second);
    const auto creator = creators_.find(found->second.request.creator);
    if (creator != creators_.end() && creator->second.open > 0) {
        creator->second.open -= 1;
    }
    seats_.erase(found->second.hostTokenDigest);
    seats_.erase(found->second.clientTokenDigest);
    matches_.erase(found);
}

std::optional<RelayClaim> RelayRegistry::Claim(const std::string& token) {
    std::lock_guard lock(mutex_);
    const auto found = seats_.find(SecretDigest(token));
    if (found == seats_.end() || found->second.used) {
        return std::nullopt;
    }
    // A used seat stays in the map until its match is forgotten, so a second connection with the
    // same token is turned away.
    found->second.used = true;
    matches_.at(found->second.networkId).connected += 1;
    return RelayClaim{found->second.networkId, found->second.side};
}

void RelayRegistry::Left(const RelayClaim& claim, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    const auto found = matches_.find(claim.networkId);
    // The match may have been destroyed over HTTP while this peer was still connected.
    if (found == matches_.end()) {
        return;
    }
    found->second.connected -= 1;
    // With two peers, the first to leave takes the count from 2 to 1 and starts nothing; the
    // second brings it to 0 and starts the idle time.
    if (found->second.connected == 0) {
        found->second.emptySinceMs = nowMs;
    }
}

std::vector<std::uint64_t> RelayRegistry::Expire(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint64_t> expired;
    for (const auto& [networkId, match] : matches_) {
        if (match.connected == 0 && nowMs - match.emptySinceMs >= idleMs_) {
            expired.push_back(networkId);
        }
    }
    // Forgotten in a second pass, since Forget erases from the map the first loop walks. It also
    // lowers the creators' open counts before they are examined below.
    for (const std::uint64_t networkId : expired) {
        Forget(networkId);
    }
    // An address that holds nothing and whose allowance has filled again is as good as unknown.
    std::erase_if(creators_, [&](const auto& entry) {
        const CreateBucket& bucket = entry.second;
        // With the defaults, 18 tokens refilled 2000 ms ago count as 20, so the entry can go: a
        // new one would start with the same 20.
        return bucket.open == 0 && bucket.tokens + static_cast<double>(nowMs - bucket.refilledMs) /
                                                       static_cast<double>(limits_.createEveryMs) >=
                                       limits_.createBurst;
    });
    return expired;
}

std::vector<std::uint64_t> RelayRegistry::TakeDestroyed() {
    std::lock_guard lock(mutex_);
    // Leaves the list empty, so each destroyed id is handed over once.
    return std::exchange(destroyed_, {});
}

std::size_t RelayRegistry::Size() const {
    std::lock_guard lock(mutex_);
    return matches_.size();
}

}  // namespace sixdice::services
