/*
 * Gathers the spawned bodies' poses into one sorted list, then sends each ready remote client a
 * delta against tables it has acknowledged. SendTo stores the table that the client will have
 * after each send, under that send's sequence; Acknowledge later looks the sequence up and makes
 * that table the newest baseline. A sequence is therefore the only link between a send and its
 * answer, and a table must stay stored while it may still be named.
 */
#include "platform/netfw/TransformSnapshotSender.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/netfw/NetworkTransform.h"

namespace sixdice {

const PoseTable* TransformSnapshotSender::Peer::Table(std::optional<std::uint32_t> sequence) const {
    if (!sequence) {
        return nullptr;
    }
    for (const PoseTable& table : sent) {
        if (table.sequence == *sequence) {
            return &table;
        }
    }
    return nullptr;
}

void TransformSnapshotSender::Send(NetworkServer& server, double realTime) {
    if (!server.Active() || !server.HasReadyRemote()) {
        return;
    }
    // Built apart from current_, because a body with no snapshot due is looked up in the previous
    // list and keeps its last pose.
    std::vector<TransformSnapshot> taken;
    for (NetworkIdentity* identity : server.SpawnedObjects()) {
        NetworkTransform* transform = identity->GetEntity().GetComponent<NetworkTransform>();
        if (transform == nullptr) {
            continue;
        }
        TransformSnapshot snapshot;
        if (transform->TakeSnapshot(realTime, snapshot)) {
            // Until it moves, the spawn told every client its pose.
            if (transform->HasMoved()) {
                taken.push_back(snapshot);
            }
        } else {
            const auto kept =
                std::lower_bound(current_.begin(), current_.end(), identity->NetId(),
                                 [](const TransformSnapshot& s, std::uint32_t id) { return s.netId < id; });
            if (kept != current_.end() && kept->netId == identity->NetId()) {
                taken.push_back(*kept);
            }
        }
    }
    // The binary search above and MakeTransformDelta both rely on net id order.
    std::sort(taken.begin(), taken.end(),
              [](const TransformSnapshot& a, const TransformSnapshot& b) { return a.netId < b.netId; });
    current_ = std::move(taken);

    // Peers are keyed by pointer: a departed client's entry must go before a new connection at the
    // same address could inherit its tables.
    std::erase_if(peers_, [&](const auto& entry) {
        const auto& connections = server.Connections();
        return std::find(connections.begin(), connections.end(), entry.first) == connections.end();
    });
    // Milliseconds on a 32-bit clock: it wraps after 49 days, far beyond any session.
    const auto hostTimeMs = static_cast<std::uint32_t>(std::llround(realTime * 1000.0));
    for (NetworkConnection* connection : server.Connections()) {
        if (connection != server.LocalConnection() && connection->IsReady()) {
            SendTo(*connection, peers_[connection], hostTimeMs);
        }
    }
}

void TransformSnapshotSender::SendTo(NetworkConnection& connection, Peer& peer, std::uint32_t hostTimeMs) {
    Baselines baselines{};
    // Stops at the first missing table, so the baselines have no holes: if the second is gone, the
    // third is not even looked up.
    for (size_t i = 0; i < baselines.size() && (i == 0 || baselines[i - 1] != nullptr); ++i) {
        baselines[i] = peer.Table(peer.acknowledged[i]);
    }
    const PoseTable* baseline = baselines[0];
    std::vector<TransformSnapshot> changed;
    bool cameToRest = false;
    for (const TransformSnapshot& pose : current_) {
        const TransformSnapshot* held = baseline != nullptr ? baseline->Find(pose.netId) : nullptr;
        const TransformSnapshot* told = peer.told.Find(pose.netId);
        if ((held != nullptr && *held == pose) || (told != nullptr && *told == pose)) {
            continue;
        }
        // Bodies past the cap are not entered in `told`, so they still count as changed at a later
        // Send. Lower net ids go first.
        if (changed.size() == MAX_BODIES_PER_SEND) {
            break;
        }
        // One resting pose makes the whole send reliable, moving bodies included.
        cameToRest = cameToRest || pose.atRest;
        changed.push_back(pose);
    }
    if (changed.empty()) {
        return;
    }
    const TransformDelta delta = MakeTransformDelta(++peer.lastSequence, hostTimeMs, changed, baselines);
    // The client will hold the poses as it rebuilds them, moving ones rounded: so must its tables here.
    std::string error;
    // Runs the client's own decoding: a moving body that differs by 5 steps travels in quanta of
    // 2, so it lands on 4 or 6, and later predictions must start from there.
    const std::optional<std::vector<TransformSnapshot>> received =
        ApplyTransformDelta(delta, baselines, error);
    if (!received) {
        Log::Error("Cannot send transform snapshots: " + error);
        return;
    }
    NetWriter writer;
    Write(writer, MessageType::TransformDelta);
    Write(writer, delta);
    if (!writer.Ok()) {
        Log::Error("Cannot send transform snapshots: " + writer.Error());
        return;
    }
    connection.Send(writer.Bytes(), cameToRest ? Channel::Reliable : Channel::Unreliable);
    // Built on the acknowledged baseline, not on the previous send, which may have been lost.
    peer.sent.push_back(MergePoses(baseline, delta.sequence, hostTimeMs, *received));
    // Keeps the exact poses, since they are compared with current_: a rounded 6 would never equal
    // an exact 5, and the body would be sent again each time.
    peer.told = MergePoses(&peer.told, delta.sequence, hostTimeMs, changed);
    // Only the acknowledged tables and later sends can still serve as baselines.
    std::uint32_t oldestUseful = 0;
    // The last sequence present is the oldest: {9, 7, none} gives 7. With none acknowledged it
    // stays 0, and no table is dropped below.
    for (const std::optional<std::uint32_t>& sequence : peer.acknowledged) {
        oldestUseful = sequence.value_or(oldestUseful);
    }
    while (peer.sent.size() > 1 && peer.sent.front().sequence < oldestUseful) {
        peer.sent.pop_front();
    }
    constexpr std::size_t MAX_UNACKNOWLEDGED = 256;
    // Bounds memory for a client that stops acknowledging. If an acknowledged table goes too,
    // Table returns null and the list of baselines ends there.
    while (peer.sent.size() > MAX_UNACKNOWLEDGED) {
        peer.sent.pop_front();
    }
}

void TransformSnapshotSender::Acknowledge(const NetworkConnection& connection, std::uint32_t sequence) {
    const auto found = peers_.find(&connection);
    if (found == peers_.end()) {
        return;
    }
    Peer& peer = found->second;
    if ((peer.acknowledged[0] && sequence <= *peer.acknowledged[0]) || peer.Table(sequence) == nullptr) {
        return;  // late, repeated, or of a send long gone
    }
    // Only a newer sequence gets here, so the three stay in descending order: 9 arriving at {7, 4,
    // none} gives {9, 7, 4}.
    peer.acknowledged = {sequence, peer.acknowledged[0], peer.acknowledged[1]};
}

}  // namespace sixdice
