#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/netfw/BroadcastSocket.h"

namespace sixdice {

// LAN discovery without a server: a host announces itself by UDP broadcast every interval, a joiner
// listens and hears of every announcement whose key and version match its own. Polled once a frame
// in the network receive phase. A game derives from it and answers OnReceivedBroadcast.
class NetworkDiscovery : public Component {
public:
    using SocketFactory = std::function<std::unique_ptr<BroadcastSocket>()>;

    static constexpr std::size_t MAX_BROADCAST_DATA_BYTES = 1024;

    // Scene data, the same on every device that should find each other.
    int broadcastPort = 47777;
    int broadcastKey = 2222;
    int broadcastVersion = 1;
    std::string broadcastData = "HELLO";
    int broadcastInterval = 1000;  // milliseconds between announcements
    // Where announcements go; empty means 255.255.255.255 and every interface's broadcast address.
    std::vector<std::string> broadcastAddresses;
    // Makes the socket of each start; empty means no network (nothing sent, nothing heard).
    SocketFactory socketFactory;

    NetworkDiscovery() = default;
    ~NetworkDiscovery() override;

    // Checks the settings; every start needs it first. False, with a logged error, for bad ones.
    bool Initialize();
    bool StartAsServer();
    bool StartAsClient();
    // Stops announcing or listening; nothing happens when not running.
    void StopBroadcast();

    bool Running() const { return running_; }
    bool IsServer() const { return running_ && isServer_; }
    bool IsClient() const { return running_ && !isServer_; }
    // A host whose last announcement reached no address at all: nobody can hear of its game.
    bool AnnouncementFailing() const { return IsServer() && announced_ && !lastAnnounceReached_; }

    // The announcement a host sends, as bytes.
    std::vector<std::uint8_t> Announcement() const;

    // Every valid announcement heard while listening, repeats included: a host announces until its
    // game starts, so a derived class ignores those it has already acted on.
    virtual void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

protected:
    void OnDestroy() override;

private:
    bool Begin(bool asServer);
    void Poll();
    void Announce();
    void Listen();
    void Handle(const Datagram& datagram);

    bool initialized_ = false;
    bool running_ = false;
    bool isServer_ = false;
    bool warnedSendFailure_ = false;
    bool announced_ = false;
    bool lastAnnounceReached_ = false;
    double nextAnnounceTime_ = 0.0;
    std::unique_ptr<BroadcastSocket> socket_;
    Scene::SystemId pollSystem_ = 0;
};

}  // namespace sixdice
