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

// The shape of the game's whole-state client call: options, the side on turn and two point records.
enum class Kind { Quick = 0, Custom = 1 };

struct Rates {
    std::uint32_t global = 0;
    std::uint32_t rarity = 0;
};

struct Options {
    Kind kind = Kind::Quick;
    Rates rates;
    int winningScore = 0;
    Kind firstTurn = Kind::Quick;
    int pointsToStart = 0;
    int komi = 0;
    bool againstAI = false;
    int tokenCost = 0;
};

struct Points {
    int banked = 0;
    int round = 0;
    int selected = 0;
};

struct WholeState {
    Options options;
    Kind turn = Kind::Quick;
    Points player;
    Points opponent;
};

template <Stream S>
void Serialize(S& s, Rates& v) {
    Serialize(s, v.global);
    Serialize(s, v.rarity);
}

template <Stream S>
void Serialize(S& s, Options& v) {
    Serialize(s, v.kind);
    Serialize(s, v.rates);
    Serialize(s, v.winningScore);
    Serialize(s, v.firstTurn);
    Serialize(s, v.pointsToStart);
    Serialize(s, v.komi);
    Serialize(s, v.againstAI);
    Serialize(s, v.tokenCost);
}

template <Stream S>
void Serialize(S& s, Points& v) {
    Serialize(s, v.banked);
    Serialize(s, v.round);
    Serialize(s, v.selected);
}

template <Stream S>
void Serialize(S& s, WholeState& v) {
    Serialize(s, v.options);
    Serialize(s, v.turn);
    Serialize(s, v.player);
    Serialize(s, v.opponent);
}

void BM_WholeStateClientCallEncodeDecode(benchmark::State& state) {
    WholeState whole{{Kind::Custom, {150, 200}, 10000, Kind::Quick, 350, 1, true, 1},
                     Kind::Custom,
                     {4250, 300, 50},
                     {3900, 0, 0}};
    NetWriter writer;
    for (auto _ : state) {
        writer.Clear();
        Write(writer, MessageType::ClientCall);
        Write(writer, CallHeader{42, 0x14C36728});
        Write(writer, whole);
        NetReader reader(writer.Bytes());
        const auto type = Read<MessageType>(reader);
        const auto header = Read<CallHeader>(reader);
        const auto decoded = Read<WholeState>(reader);
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(decoded);
        if (!reader.Ok()) {
            state.SkipWithError("decode failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(writer.Size());
}
BENCHMARK(BM_WholeStateClientCallEncodeDecode);

class BenchDie : public NetComponent {
public:
    SyncField<bool> isVisible{*this, true};
    SyncField<bool> isSelected{*this};
};

class BenchLooks : public NetComponent {
public:
    SyncField<std::string> collectibleDieId{*this, "classic"};
};

struct BenchPeer {
    explicit BenchPeer(MemoryNetwork& network) {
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
    for (int i = 0; i < 5; ++i) {
        host.Tick();
        remote.Tick();
    }
    if (remote.manager.Client() == nullptr || remote.manager.Client()->Objects().size() != 14) {
        state.SkipWithError("the client did not receive the spawns");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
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
