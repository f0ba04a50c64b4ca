#pragma once

namespace sixdice {

class NetworkServer;

// The host's half of transform sync, run in the network send phase: asks every spawned body's
// NetworkTransform for a snapshot and sends this frame's moving ones unreliably and the ones that
// just came to rest reliably, to every ready remote client (the host's own client shares the bodies).
class TransformSnapshotSender {
public:
    void Send(NetworkServer& server, double realTime);
};

}  // namespace sixdice
