#pragma once

namespace sixdice {

class BustPlankPhysics;
class InBoundsLayerHandler;

// How the table's components reach the network: whether this peer is the host, and delivery of
// their client calls to every client. The components check the sender side themselves; the
// networking framework replaces the local delivery without touching them.
class TableNetwork {
public:
    virtual ~TableNetwork() = default;

    virtual bool IsHost() const = 0;
    virtual void SendRpcPlayThrowClip(BustPlankPhysics& plank) = 0;
    virtual void SendRpcSyncLayer(InBoundsLayerHandler& handler, int newLayer) = 0;

    // A local host until something else is installed.
    static TableNetwork& Current();
    static void SetCurrent(TableNetwork* network);
};

// The host and its own client in one process: a client call runs at once, on this peer.
// With isHost false it stands for a client peer, which receives nothing it did not send.
class LocalTableNetwork final : public TableNetwork {
public:
    explicit LocalTableNetwork(bool host = true) : isHost(host) {}

    bool IsHost() const override { return isHost; }
    void SendRpcPlayThrowClip(BustPlankPhysics& plank) override;
    void SendRpcSyncLayer(InBoundsLayerHandler& handler, int newLayer) override;

    bool isHost;
};

}  // namespace sixdice
