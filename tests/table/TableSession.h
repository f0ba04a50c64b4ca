#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/TableData.h"

namespace sixdice {

// One process of a game on a shared in-memory network: its own clock, scene, physics, session
// manager with the table's spawn templates, and the container its phantoms go under.
struct TablePeer {
    static constexpr int PORT = 7777;

    TablePeer(MemoryNetwork& network, const TableData& data, const DieSceneLinks& links = {})
        : scene(clock, 11), world(scene, data.physics) {
        manager = &scene.CreateEntity("Network").AddComponent<NetworkManager>();
        manager->transportFactory = [&network] { return std::make_unique<MemoryTransport>(network); };
        manager->networkPort = PORT;
        manager->autoCreatePlayer = false;
        phantomDiceContainer = &scene.CreateEntity("Phantom Dice");
        DieSceneLinks own = links;
        own.phantomDiceContainer = phantomDiceContainer;
        manager->SpawnTemplates().Register("Die", DieTemplate(data, own));
        manager->SpawnTemplates().Register("BustPlank", BustPlankTemplate(data, nullptr));
    }

    // Built and spawned on the host; clients build theirs when the spawn arrives.
    Entity& Spawn(const std::string& templateId, const Vec3& position, Entity* parent = nullptr) {
        Entity& entity = *manager->Instantiate(templateId, parent);
        entity.SetPosition(position);
        EXPECT_TRUE(manager->Server()->Spawn(entity));
        return entity;
    }

    ManualClock clock{1.0 / 60.0};
    Scene scene;
    PhysicsWorld world;
    NetworkManager* manager = nullptr;
    Entity* phantomDiceContainer = nullptr;
};

// A host and a remote client joined over the in-memory network.
class TableSessionTest : public ::testing::Test {
protected:
    explicit TableSessionTest(const DieSceneLinks& links = {})
        : data(*TableData::Load()), host(network, data, links), remote(network, data, links) {}

    void SetUp() override {
        ASSERT_NE(host.manager->StartHost(), nullptr);
        ASSERT_NE(remote.manager->StartClient(), nullptr);
        Tick(4);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            host.scene.Tick();
            remote.scene.Tick();
        }
    }

    // The remote client's copy of a host entity.
    Entity* RemoteCopy(const Entity& onHost) const {
        const auto* identity = onHost.GetComponent<NetworkIdentity>();
        return identity != nullptr ? remote.manager->Client()->FindByNetId(identity->NetId()) : nullptr;
    }

    TableData data;
    MemoryNetwork network;
    TablePeer host;
    TablePeer remote;
};

}  // namespace sixdice
