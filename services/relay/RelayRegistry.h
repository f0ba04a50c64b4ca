#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sixdice::services {

enum class RelaySide { Host = 0, Client = 1 };

struct RelayMatchRequest {
    std::string creator;  // the address the create came from
    std::string name;
    int size = 2;
    bool advertise = true;
    std::string password;
    int eloScore = 0;
    int domain = 0;
};

struct RelayListing {
    std::uint64_t networkId = 0;
    std::string name;
    int currentSize = 0;
    int maxSize = 0;
    bool isPrivate = false;
    int domain = 0;
};

struct RelayListQuery {
    int page = 0;
    int pageSize = 10;
    std::string nameFilter;  // empty: every name; otherwise exactly this name
    bool filterOutPrivate = false;
    int domain = 0;
};

// The outcome of an HTTP operation: a refusal carries its reason.
struct RelayOutcome {
    bool success = false;
    std::string text;
    std::uint64_t networkId = 0;
    std::string token;
};

struct RelayClaim {
    std::uint64_t networkId = 0;
    RelaySide side = RelaySide::Host;
};

// How much of the relay one address may take: a flood of creates from one client must not fill it.
struct RelayLimits {
    std::size_t maxMatches = 10000;
    std::size_t matchesPerAddress = 64;
    // Creates per address: this many at once, then one per this many milliseconds.
    double createBurst = 20;
    std::int64_t createEveryMs = 1000;
};

// The relay's matches, shared by the HTTP threads and the relay's thread. Each match has one host and at
// most one client seat; each seat's join token is good for one connection.
class RelayRegistry {
public:
    RelayRegistry(std::int64_t idleMs, RelayLimits limits);

    RelayOutcome Create(const RelayMatchRequest& request, std::int64_t nowMs);
    std::vector<RelayListing> List(const RelayListQuery& query) const;
    RelayOutcome Join(std::uint64_t networkId, const std::string& password, int domain);
    RelayOutcome SetListed(std::uint64_t networkId, const std::string& hostToken, bool listed, int domain);
    RelayOutcome Destroy(std::uint64_t networkId, const std::string& hostToken, int domain);

    // Takes a seat with its token; nothing for an unknown or used token.
    std::optional<RelayClaim> Claim(const std::string& token);
    void Left(const RelayClaim& claim, std::int64_t nowMs);
    // Forgets matches nobody has been connected to for the idle time; returns their ids.
    std::vector<std::uint64_t> Expire(std::int64_t nowMs);
    // Matches destroyed over HTTP since the last call, whose connected peers must be let go.
    std::vector<std::uint64_t> TakeDestroyed();
    std::size_t Size() const;

private:
    struct Match {
        std::uint64_t sequence = 0;
        RelayMatchRequest request;
        std::string passwordDigest;
        std::string hostTokenDigest;
        std::string clientTokenDigest;
        bool clientJoined = false;
        bool listed = true;
        int connected = 0;
        std::int64_t emptySinceMs = 0;
    };
    struct CreateBucket {
        double tokens = 0;
        std::int64_t refilledMs = 0;
        std::size_t open = 0;
    };
    struct Seat {
        std::uint64_t networkId = 0;
        RelaySide side = RelaySide::Host;
        bool used = false;
    };

    // Listable: advertised or listed again, and its client seat still free.
    static bool Listable(const Match& match) { return match.listed && !match.clientJoined; }
    // Keeps the listing's indexes in step with a match about to change (before) and changed (after).
    void Unindex(std::uint64_t networkId, const Match& match);
    void Index(std::uint64_t networkId, const Match& match);

    // The match a host token rules, or the refusal.
    Match* HostsMatch(std::uint64_t networkId, const std::string& hostToken, int domain,
                      RelayOutcome& refusal);
    void Forget(std::uint64_t networkId);
    std::string NewToken(std::uint64_t networkId, RelaySide side);

    // Takes one create from the address's allowance; the refusal's text when there is none.
    std::optional<std::string> SpendCreate(const std::string& creator, std::int64_t nowMs);

    const std::int64_t idleMs_;
    const RelayLimits limits_;
    mutable std::mutex mutex_;
    std::uint64_t nextSequence_ = 0;
    std::map<std::uint64_t, Match> matches_;
    std::unordered_map<std::string, Seat> seats_;  // by token digest
    std::vector<std::uint64_t> destroyed_;
    std::unordered_map<std::string, CreateBucket> creators_;
    // The listable matches in creation order, by domain and by domain and name: a listing walks only what
    // it may return.
    using InOrder = std::map<std::uint64_t, std::uint64_t>;  // sequence to network id
    std::map<int, InOrder> listedByDomain_;
    std::map<std::pair<int, std::string>, InOrder> listedByName_;
};

}  // namespace sixdice::services
