#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "app/scene/GameScene.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/NetworkConfig.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetworkConnection.h"
#include "platform/netfw/NetworkServer.h"
#include "support/RemotePeer.h"

namespace sixdice::fuzz {

// A host with the full headless scene and one joining device on an in-memory network, played up to a
// game in progress. Built once per fuzzing process and rebuilt when an input ends the game or the link.
class LiveSession {
public:
    LiveSession()
        : root_(std::filesystem::temp_directory_path() / ("sixdice-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "host");
        std::filesystem::create_directories(root_ / "client");
        SceneOptions options;
        options.dataFolder = root_ / "host";
        options.transportFactory = [this] { return std::make_unique<MemoryTransport>(network_); };
        host_ = std::make_unique<HeadlessGame>(21, options);
        GameCreator& creator = *host_->Content().gameCreator;
        creator.ConfigureNetworkManager(NetworkConfig::Wifi());
        NetworkManager& manager = *host_->Content().networkManager;
        manager.matchSize = 2;
        // Every input reaches the decoders: none costs the link by adding up with the ones before.
        manager.peerLimits = {.errorsLoggedPerWindow = std::numeric_limits<int>::max(),
                              .errorsBeforeDrop = std::numeric_limits<int>::max()};
        if (manager.StartHost() == nullptr) {
            std::fprintf(stderr, "fuzz: the host did not start\n");
            std::abort();
        }
        client_ = std::make_unique<test::RemotePeer>(network_, root_ / "client", NetworkConfig::Wifi().port);
        if (client_->manager->StartClient() == nullptr) {
            std::fprintf(stderr, "fuzz: the joining device did not start\n");
            std::abort();
        }
        for (int frame = 0; frame < 60 * 30 && !Playing(); ++frame) {
            Frame();
        }
        if (!Playing()) {
            std::fprintf(stderr, "fuzz: no game started\n");
            std::abort();
        }
    }
    ~LiveSession() {
        client_.reset();
        host_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    bool Playing() const {
        const NetworkClient* client = client_->manager->Client();
        return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get() &&
               client != nullptr && client->IsConnected();
    }
    void Frame() {
        host_->Frame();
        client_->scene.Tick();
    }
    // The host's link to the joining device.
    NetworkConnection* HostSideOfClient() const {
        NetworkServer* server = host_->Content().networkManager->Server();
        if (server == nullptr) {
            return nullptr;
        }
        for (NetworkConnection* connection : server->Connections()) {
            if (connection->ConnectionId() != 0) {
                return connection;
            }
        }
        return nullptr;
    }
    NetworkServer* Server() const { return host_->Content().networkManager->Server(); }
    NetworkClient* Client() const { return client_->manager->Client(); }

private:
    std::filesystem::path root_;
    MemoryNetwork network_;
    std::unique_ptr<HeadlessGame> host_;
    std::unique_ptr<test::RemotePeer> client_;
};

// The session the inputs go to: a fresh one when the last input ended the game or the link. It is
// never destroyed at exit, where the physics' own statics may already be gone.
inline LiveSession& Session() {
    static LiveSession* session = nullptr;
    static const bool quiet = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        Log::SetSink([](const LogRecord&) {});
        return true;
    }();
    (void)quiet;
    if (session == nullptr || !session->Playing()) {
        delete session;
        session = new LiveSession();
    }
    return *session;
}

}  // namespace sixdice::fuzz
