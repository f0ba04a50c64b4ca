#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "app/scene/GameScene.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/netfw/EnetTransport.h"
#include "support/FreeUdpPort.h"

namespace sixdice::test {
namespace {

using sixdice::testing::FreeUdpPort;

// Two whole devices in one process over real ENet on 127.0.0.1.
// Traps: the first scene built owns the match's singletons (the host's game creator), the last one
// the interface hooks every player entity listens to; so the host is built first and goes first.
class EnetTwoDevices : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-enet-" + std::to_string(std::random_device{}()));
        SceneOptions options;
        EnetSettings settings;
        settings.bindAddress = "127.0.0.1";
        options.transportFactory = EnetTransport::Factory(settings);
        options.dataFolder = folder / "host";
        host = std::make_unique<HeadlessGame>(1, options);
        options.dataFolder = folder / "client";
        client = std::make_unique<HeadlessGame>(2, options);
        ASSERT_TRUE(host->Ok() && client->Ok());
    }
    void TearDown() override {
        host.reset();
        client.reset();
        std::filesystem::remove_all(folder);
    }

    // ENet keeps real time, the scenes a manual clock: frames are paced a little.
    bool RunBoth(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) {
                return true;
            }
            host->Frame();
            if (client != nullptr) {
                client->Frame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::filesystem::path folder;
    std::unique_ptr<HeadlessGame> host;
    std::unique_ptr<HeadlessGame> client;
};

TEST_F(EnetTwoDevices, ALostClientReachesTheHostsGameAndTheHostCanStartANewGame) {
    const int port = FreeUdpPort();
    NetworkGameManager& hostManager = *host->Content().networkManager;
    hostManager.networkPort = port;
    ASSERT_NE(hostManager.StartHost(), nullptr);
    NetworkGameManager& clientManager = *client->Content().networkManager;
    clientManager.networkAddress = "127.0.0.1";
    clientManager.networkPort = port;
    ASSERT_NE(clientManager.StartClient(), nullptr);
    ASSERT_TRUE(RunBoth(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    GameHandler& game = *GameHandler::singleton;
    bool disconnectShown = false;
    bool serverTimeout = false;
    game.m_DidDisconnect.AddListener([&] { disconnectShown = true; });
    hostManager.m_OnServerTimeout.AddListener([&] { serverTimeout = true; });
    RunBoth([] { return false; }, 60);

    // The joiner leaves over the wire; its scene stays, it owns the hooks.
    clientManager.StopClient();
    ASSERT_TRUE(RunBoth([&] { return disconnectShown; }));
    EXPECT_TRUE(serverTimeout);
    EXPECT_TRUE(game.gameDisconnected);
    EXPECT_FALSE(game.gameInProgress.Get());

    EXPECT_TRUE(hostManager.IsNetworkActive());

    // The survivor goes on: its person leaves the disconnect screen (which closes the game) and a game
    // against the computer starts and runs on the same device.
    // The new game may live where the closed one did, so it is known by its start, not its address.
    bool quickGameStarted = false;
    const ScopedListener started(host->Content().gameCreator->m_GameDidStart,
                                 [&](const GameOptions& options) { quickGameStarted = options.againstAI; });
    game.PlayerClosedGame();
    host->AddBot(PlayerType::Player);
    host->Content().gameCreator->StartQuickGame();
    ASSERT_TRUE(RunBoth([&] {
        return quickGameStarted && GameHandler::singleton != nullptr &&
               GameHandler::singleton->gameInProgress.Get();
    }));
    EXPECT_TRUE(RunBoth([] { return GameHandler::singleton->counters.throws >= 2; }));
}

}  // namespace
}  // namespace sixdice::test
