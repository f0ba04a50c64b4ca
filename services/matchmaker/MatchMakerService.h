#pragma once

#include "http/Router.h"
#include "matchmaker/MatchStore.h"

#include <string>

namespace sixdice::services {

// The match-maker's HTTP face: check-in, flag-ready, leave-match, the status at the root, the active
// player count and the time of day.
class MatchMakerService {
public:
    MatchMakerService(MatchStore& store, std::string serverVersion);

    const Router& Routes() const { return router_; }

private:
    HttpReply CheckIn(const HttpRequest& request);
    HttpReply FlagReady(const HttpRequest& request);
    HttpReply Leave(const HttpRequest& request);
    HttpReply Status();
    HttpReply ActivePlayerCount();
    static HttpReply UtcNow();

    MatchStore& store_;
    const std::string serverVersion_;
    Router router_;
};

}  // namespace sixdice::services
