/*
 * Provides the fixture for tests that need a host and joining devices in one process. HostSession
 * must come before Join, as a joiner connects to the port the host listens on. After that Frame
 * moves the host and then the clients on by one step, and RunUntil repeats this until a condition
 * holds or the simulated time is used up. All devices share one MemoryNetwork and keep their data
 * under one temporary folder, which goes when the fixture does.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/GameSetup.h"
#include "match/HumanPlayerInterface.h"
#include "match/PlayerAgentHandler.h"
#include "net/NetworkGameManager.h"
#include "net/NetworkRenamer.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkConnection.h"
#include "platform/netfw/NetworkManager.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "support/RemotePeer.h"
#include "table/DiceRoller.h"

namespace sixdice::test {

// A host device with the full headless scene and one joining device, on one in-memory network.
class RemoteGameScene : public ::testing::Test {
protected:
    static constexpr double TIMEOUT = 120.0;

    RemoteGameScene() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter does so
        // for fixtures within one process.
        root = std::filesystem::temp_directory_path() /
               ("sixdice-remote-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "host");
        std::filesystem::create_directories(root / "client");
        SceneOptions options;
        options.dataFolder = root / "host";
        options.analyticsSink = &analytics;
        options.transportFactory = [this] { return std::make_unique<MemoryTransport>(network); };
        host = std::make_unique<HeadlessGame>(21, options);
    }
    ~RemoteGameScene() override {
        // The clients and the host go before the folder that holds their data is deleted.
        clients.clear();
        host.reset();
        std::filesystem::remove_all(root);
    }

    NetworkManager& HostManager() { return *host->Content().networkManager; }
    GameCreator& Creator() { return *host->Content().gameCreator; }

    // The host listens as a multiplayer host does; each call adds a joining device.
    void HostSession(std::uint32_t matchSize = 2) {
        Creator().ConfigureNetworkManager(NetworkConfig::Wifi());
        HostManager().matchSize = matchSize;
        // Each refusal is looked at one by one here: none is folded into a count, no peer dropped.
        HostManager().peerLimits = {.errorsLoggedPerWindow = std::numeric_limits<int>::max(),
                                    .errorsBeforeDrop = std::numeric_limits<int>::max()};
        // Match size and peer limits are set before the host starts, so they hold from the first
        // peer on.
        ASSERT_NE(HostManager().StartHost(), nullptr);
    }
    RemotePeer& Join() {
        clients.push_back(std::make_unique<RemotePeer>(network, root / "client", NetworkConfig::Wifi().port));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The returned reference survives further joins, since the vector holds
        // pointers and not the peers themselves.
        EXPECT_NE(clients.back()->manager->StartClient(), nullptr);
        return *clients.back();
    }

    void Frame() {
        host->Frame();
        for (auto& client : clients) {
            client->scene.Tick();
        }
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = TIMEOUT) {
        // Time is counted in frames of FRAME_SECONDS, not by the clock, so a slow machine gets
        // just as many frames. The condition is tried before a frame runs, and once more after the
        // last one.
        for (double t = 0.0; t < seconds; t += HeadlessGame::FRAME_SECONDS) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }

    // Declared ahead of the host and the clients, so it is destroyed after them; their transports
    // are built on it.
    MemoryNetwork network;
    std::filesystem::path root;
    RecordingAnalyticsSink analytics;
    std::unique_ptr<HeadlessGame> host;
    std::vector<std::unique_ptr<RemotePeer>> clients;
};

}  // namespace sixdice::test
