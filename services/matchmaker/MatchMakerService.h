#pragma once

#include "http/Router.h"
#include "matchmaker/MatchStore.h"
#include "matchmaker/RateLimiter.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace sixdice::services {

struct MatchMakerOptions {
    std::string serverVersion;
    // Only these netcode versions are paired; a check-in with another is refused.
    std::set<int> netcodeVersions{1};
    // Check-ins one source address may make a second (0: any number), twice that in a burst.
    double checkInsPerSecondPerAddress = 50;
    // Wrong secrets a minute before further requests are refused, per player id and per source address
    // (0: any number).
    double failedSecretChecksPerMinutePerId = 10;
    double failedSecretChecksPerMinutePerAddress = 60;
    // Limits per source address apply to loopback too (by default a local proxy or test is not limited).
    bool limitLoopback = false;
    // The Retry-After of a 503 for a full store.
    int fullRetryAfterSeconds = 10;
};

// The match-maker's HTTP face: check-in, flag-ready, leave-match, the status at the root, the active
// player count and the time of day.
class MatchMakerService {
public:
    MatchMakerService(MatchStore& store, MatchMakerOptions options);

    const Router& Routes() const { return router_; }

private:
    struct Limits;
    // A request that may go to the store.
    struct Admitted {
        PlayerCredentials credentials;
        int netcodeVersion = -1;
        std::string address;  // empty: no limit per address applies
    };
    // The request's form once it passes its checks and limits; nothing when it has been answered.
    std::optional<Admitted> Admit(const HttpRequest& request, bool checkIn, Responder& respond);
    // Counts a wrong secret (not a missing one) against the id and the address.
    std::function<void(StoreOutcome)> CountingFailures(const Admitted& admitted) const;
    void CheckIn(const HttpRequest& request, Responder respond);
    void FlagReady(const HttpRequest& request, Responder respond);
    void Leave(const HttpRequest& request, Responder respond);
    void Status(Responder respond);
    void ActivePlayerCount(Responder respond);
    static HttpReply UtcNow();

    MatchStore& store_;
    const MatchMakerOptions options_;
    std::shared_ptr<Limits> limits_;
    Router router_;
};

}  // namespace sixdice::services
