#pragma once

#include <memory>

#include "net/EnvironmentSO.h"

namespace sixdice {

class Entity;
class InternetMatchMaker;
class MyMatchMaker;
class RelayHttpMatchService;

// The internet components of the networking entity, next to its session manager: the environment,
// the relay's match service, the match-maker client and the relay listing, all reading one environment.
struct InternetPlay {
    EnvironmentStore* environmentStore = nullptr;
    RelayHttpMatchService* relay = nullptr;
    MyMatchMaker* matchMaker = nullptr;
    // The relay-only pairing; nothing in the game calls it, its operations are there for controls.
    InternetMatchMaker* relayListing = nullptr;
};

// `environment` must outlive the entity.
InternetPlay AddInternetPlay(Entity& networking, EnvironmentSO& environment);

}  // namespace sixdice
