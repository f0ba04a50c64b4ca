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
    void CheckIn(const HttpRequest& request, Responder respond);
    void FlagReady(const HttpRequest& request, Responder respond);
    void Leave(const HttpRequest& request, Responder respond);
    void Status(Responder respond);
    void ActivePlayerCount(Responder respond);
    static HttpReply UtcNow();

    MatchStore& store_;
    const std::string serverVersion_;
    Router router_;
};

}  // namespace sixdice::services
