/*
 * Connects a host and a client through an in-memory network in one process and times the
 * synchronization of a few changed fields. Each peer has its own clock, scene and manager, and the
 * benchmark ticks them in turn on one thread. Connecting and spawning are done before timing, so
 * the loop holds only field changes and the frames that carry them.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkManager.h"

namespace sixdice {
namespace {

// Each SyncField is given its owning component; the second argument is the starting value.
class BenchDie : public NetComponent {
public:
    SyncField<bool> isVisible{*this, true};
    SyncField<bool> isSelected{*this};
};

class BenchLooks : public NetComponent {
public:
    SyncField<std::string> collectibleDieId{*this, "classic"};
};

// One end of the connection. Both peers register the same templates under the same ids, so an
// object spawned on the host can be built on the client.
struct BenchPeer {
    explicit BenchPeer(MemoryNetwork& network) {
        // Captures the network by reference, so it must outlive the peer. Both peers use the same
        // one, which is how they reach each other.
        manager.transportFactory = [&network] { return std::make_unique<MemoryTransport>(network); };
        EntityTemplate player;
        player.tag = "NetworkPlayer";
        player.components.push_back([](Entity& e) { e.AddComponent<BenchLooks>(); });
        manager.SpawnTemplates().Register("Player", player);
        manager.playerTemplateId = "Player";
        EntityTemplate die;
        die.components.push_back([](Entity& e) { e.AddComponent<BenchDie>(); });
        die.components.push_back([](Entity& e) { e.AddComponent<BenchLooks>(); });
        manager.SpawnTemplates().Register("Die", die);
    }
    void Tick() { scene.Tick(); }

    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    // Refers to a component owned by the scene, so clock, scene and manager must stay in this
    // order.
    NetworkManager& manager = scene.CreateEntity("Network").AddComponent<NetworkManager>();
};

// One frame of a host with twelve dice and a remote client: three fields change, the host sends,
// the client reads and applies them.
void BM_HostFrameWithDirtyFields(benchmark::State& state) {
    MemoryNetwork network;
    BenchPeer host(network);
    BenchPeer remote(network);
    host.manager.StartHost();
    remote.manager.StartClient();
    std::vector<BenchDie*> dice;
    for (int i = 0; i < 12; ++i) {
        Entity* die = host.manager.Instantiate("Die");
        host.manager.Server()->Spawn(*die);
        dice.push_back(die->GetComponent<BenchDie>());
    }
    // Gives the connection and the spawns a few frames to arrive. The host ticks first, so the
    // remote can read in the same round what was just sent.
    for (int i = 0; i < 5; ++i) {
        host.Tick();
        remote.Tick();
    }
    // The twelve dice and one player object each for the host and the remote client. Without this
    // check a failed connection would be timed as a very fast frame.
    if (remote.manager.Client() == nullptr || remote.manager.Client()->Objects().size() != 14) {
        state.SkipWithError("the client did not receive the spawns");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        // Alternating the value makes every Set a real change. In the first pass isVisible goes
        // from its initial true to false.
        flip = !flip;
        dice[0]->isSelected.Set(flip);
        dice[5]->isVisible.Set(!flip);
        dice[11]->isSelected.Set(flip);
        host.Tick();
        remote.Tick();
    }
}
BENCHMARK(BM_HostFrameWithDirtyFields);

}  // namespace
}  // namespace sixdice
