#include "platform/netfw/TransformSnapshotSender.h"

#include <cmath>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/netfw/NetworkTransform.h"

namespace sixdice {

namespace {

void SendBatches(NetworkServer& server, std::uint32_t hostTimeMs,
                 const std::vector<TransformSnapshot>& snapshots, Channel channel) {
    for (std::size_t first = 0; first < snapshots.size(); first += TransformSnapshotBatch::MAX_SNAPSHOTS) {
        const std::size_t last = std::min(snapshots.size(), first + TransformSnapshotBatch::MAX_SNAPSHOTS);
        TransformSnapshotBatch batch;
        batch.hostTimeMs = hostTimeMs;
        batch.snapshots.assign(snapshots.begin() + static_cast<std::ptrdiff_t>(first),
                               snapshots.begin() + static_cast<std::ptrdiff_t>(last));
        NetWriter writer;
        Write(writer, MessageType::TransformSnapshot);
        Serialize(writer, batch);
        if (!writer.Ok()) {
            Log::Error("Cannot send transform snapshots: " + writer.Error());
            return;
        }
        for (NetworkConnection* connection : server.Connections()) {
            if (connection != server.LocalConnection() && connection->IsReady()) {
                connection->Send(writer.Bytes(), channel);
            }
        }
    }
}

}  // namespace

void TransformSnapshotSender::Send(NetworkServer& server, double realTime) {
    if (!server.Active() || !server.HasReadyRemote()) {
        return;
    }
    std::vector<TransformSnapshot> moving;
    std::vector<TransformSnapshot> cameToRest;
    for (NetworkIdentity* identity : server.SpawnedObjects()) {
        NetworkTransform* transform = identity->GetEntity().GetComponent<NetworkTransform>();
        if (transform == nullptr) {
            continue;
        }
        TransformSnapshot snapshot;
        switch (transform->TakeSnapshot(realTime, snapshot)) {
            case NetworkTransform::SnapshotKind::None:
                break;
            case NetworkTransform::SnapshotKind::Moving:
                moving.push_back(snapshot);
                break;
            case NetworkTransform::SnapshotKind::CameToRest:
                cameToRest.push_back(snapshot);
                break;
        }
    }
    // Milliseconds on a 32-bit clock: it wraps after 49 days, far beyond any session.
    const auto hostTimeMs = static_cast<std::uint32_t>(std::llround(realTime * 1000.0));
    SendBatches(server, hostTimeMs, moving, Channel::Unreliable);
    SendBatches(server, hostTimeMs, cameToRest, Channel::Reliable);
}

}  // namespace sixdice
