#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/GameSetup.h"
#include "match/HumanPlayerInterface.h"
#include "match/PlayerAgentHandler.h"
#include "net/NetworkRenamer.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkConnection.h"
#include "platform/netfw/NetworkManager.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "table/DiceRoller.h"

namespace sixdice::test {

// A command sent or a client call received, with its argument bytes as they travelled.
struct SpiedCall {
    MessageType type = MessageType::Command;
    std::uint32_t id = 0;
    std::vector<std::uint8_t> arguments;
};

// A MemoryTransport that notes the identifier of every client call it receives, in order, and every
// command it sends and client call it receives with its arguments.
class SpyTransport final : public Transport {
public:
    SpyTransport(MemoryNetwork& network, std::vector<std::uint32_t>& calls, std::vector<SpiedCall>& wire)
        : inner_(network), calls_(calls), wire_(wire) {}
    bool Listen(const std::string& a, std::uint16_t p, std::uint32_t m) override {
        return inner_.Listen(a, p, m);
    }
    std::optional<PeerId> Connect(const std::string& a, std::uint16_t p) override {
        return inner_.Connect(a, p);
    }
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override {
        NetworkConnection::SplitPacket(
            packet, [this](std::span<const std::uint8_t> message) { Note(message, MessageType::Command); });
        inner_.Send(peer, packet, channel);
    }
    void Disconnect(PeerId peer) override { inner_.Disconnect(peer); }
    void Flush() override { inner_.Flush(); }
    void Shutdown() override { inner_.Shutdown(); }
    bool Poll(TransportEvent& event) override {
        if (!inner_.Poll(event)) {
            return false;
        }
        if (event.kind == TransportEvent::Kind::Data) {
            NetworkConnection::SplitPacket(event.bytes, [this](std::span<const std::uint8_t> message) {
                if (const auto id = Note(message, MessageType::ClientCall)) {
                    calls_.push_back(*id);
                }
            });
        }
        return true;
    }

private:
    // The call's identifier when the message is of the wanted type.
    std::optional<std::uint32_t> Note(std::span<const std::uint8_t> message, MessageType wanted) {
        NetReader reader(message);
        if (Read<MessageType>(reader) != wanted) {
            return std::nullopt;
        }
        const auto header = Read<CallHeader>(reader);
        const auto rest = message.subspan(message.size() - reader.Remaining());
        wire_.push_back(SpiedCall{wanted, header.callId, {rest.begin(), rest.end()}});
        return header.callId;
    }

    MemoryTransport inner_;
    std::vector<std::uint32_t>& calls_;
    std::vector<SpiedCall>& wire_;
};

// A joining device reduced to what the host's messages need: the same spawn templates for the
// player and the game (same NetComponents in the same order), its own player data, no table.
// Trap: the match's singletons are the host's in one process, so this peer shows nothing itself.
struct RemotePeer {
    RemotePeer(MemoryNetwork& network, const std::filesystem::path& folder, int port)
        : scene(clock, 99),
          catalogue(DiceCollection::LoadAuthored()),
          analytics(sink),
          playerData(*catalogue, analytics, FileSystem::Disk(), folder) {
        Entity& networking = scene.CreateEntity("Remote Networking");
        manager = &networking.AddComponent<NetworkManager>();
        manager->transportFactory = [&network, this] {
            return std::make_unique<SpyTransport>(network, calls, wire);
        };
        manager->networkPort = port;
        EntityTemplate player;
        player.name = "Network Player";
        player.tag = std::string(DicePlayer::NETWORK_PLAYER_TAG);
        player.components.push_back([this](Entity& e) {
            auto& dicePlayer = e.AddComponent<DicePlayer>();
            dicePlayer.allDiceCollection = catalogue.get();
            dicePlayer.playerDataLoader = &playerData;
        });
        player.components.push_back([](Entity& e) { e.AddComponent<DiceRoller>(); });
        player.components.push_back([](Entity& e) { e.AddComponent<HumanPlayerInterface>(); });
        player.components.push_back([](Entity& e) { e.AddComponent<NetworkRenamer>(); });
        manager->SpawnTemplates().Register(SceneTemplateIds::PLAYER, player);
        EntityTemplate game;
        game.name = "Game";
        game.components.push_back([](Entity& e) { e.AddComponent<GameHandler>(); });
        game.components.push_back([](Entity& e) { e.AddComponent<GameSetup>(); });
        game.components.push_back([](Entity& e) { e.AddComponent<PlayerAgentHandler>(); });
        manager->SpawnTemplates().Register(SceneTemplateIds::GAME, game);
    }

    // The client's copy of a player entity, by side.
    HumanPlayerInterface* Human(PlayerType side) const {
        for (Entity* entity : scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
            auto* human = entity->GetComponent<HumanPlayerInterface>();
            if (human != nullptr && human->GetDicePlayer()->playerType.Get() == side) {
                return human;
            }
        }
        return nullptr;
    }

    ManualClock clock{1.0 / 60.0};
    Scene scene;
    std::unique_ptr<DiceCollection> catalogue;
    NullAnalyticsSink sink;
    AnalyticsService analytics;
    PlayerDataInterface playerData;
    NetworkManager* manager = nullptr;
    std::vector<std::uint32_t> calls;
    std::vector<SpiedCall> wire;
};

}  // namespace sixdice::test
