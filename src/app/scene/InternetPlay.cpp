/*
 * Adds the internet components to the networking entity and wires each one as it is made, so that
 * the returned struct holds plain pointers ready for use.
 */
#include "app/scene/InternetPlay.h"

#include "match/MatchHooks.h"
#include "net/InternetMatchMaker.h"
#include "net/MyMatchMaker.h"
#include "net/NetworkGameManager.h"
#include "net/RelayHttpMatchService.h"
#include "platform/core/Entity.h"

namespace sixdice {

InternetPlay AddInternetPlay(Entity& networking, EnvironmentSO& environment) {
    InternetPlay play;
    play.environmentStore = &networking.AddComponent<EnvironmentStore>();
    play.environmentStore->environment = &environment;
    play.relay = &networking.AddComponent<RelayHttpMatchService>();
    play.relay->root = environment.RelayRootUrl();
    // Without a session manager on the entity the relay is added but attached to none, so add the
    // manager first.
    if (auto* manager = networking.GetComponent<NetworkGameManager>()) {
        manager->relayService = play.relay;
    }
    play.matchMaker = &networking.AddComponent<MyMatchMaker>();
    play.matchMaker->cameraRigController = GameCameraRig::main;
    play.relayListing = &networking.AddComponent<InternetMatchMaker>();
    return play;
}

}  // namespace sixdice
