#pragma once

#include <memory>

#include "net/EnvironmentSO.h"

namespace sixdice {

class Entity;
class MyMatchMaker;
class RelayHttpMatchService;

// The internet components of the networking entity, next to its session manager: the environment,
// the relay's match service and the match-maker client, all reading one environment.
struct InternetPlay {
    EnvironmentStore* environmentStore = nullptr;
    RelayHttpMatchService* relay = nullptr;
    MyMatchMaker* matchMaker = nullptr;
};

// `environment` must outlive the entity.
InternetPlay AddInternetPlay(Entity& networking, EnvironmentSO& environment);

}  // namespace sixdice
