#include "platform/netfw/NetworkTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkIdentity.h"

namespace sixdice {

namespace {

// Frames rarely land exactly on a send time; a little slack keeps 60 fps from becoming 20 Hz sends.
constexpr double SEND_SLACK_SECONDS = 0.002;

float AngleBetweenDegrees(const Quat& a, const Quat& b) {
    const float dot = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(dot));
}

bool OutOfRange(const Vec3& position) {
    return std::abs(position.x) > TransformSnapshot::POSITION_LIMIT ||
           std::abs(position.y) > TransformSnapshot::POSITION_LIMIT ||
           std::abs(position.z) > TransformSnapshot::POSITION_LIMIT;
}

}  // namespace

double NetworkTransform::SendInterval() const {
    return sendRate > 0.0f ? 1.0 / sendRate : 1.0 / 30.0;
}

void NetworkTransform::OnStartServer() {
    // The spawn carried this pose already.
    sentPosition_ = GetEntity().Position();
    sentRotation_ = GetEntity().Rotation();
    moving_ = false;
}

bool NetworkTransform::TakeSnapshot(double now, TransformSnapshot& snapshot) {
    if (now + SEND_SLACK_SECONDS < nextSendTime_) {
        return false;
    }
    // On one grid of the clock for every body: bodies spawned at different frames still share sends.
    const double interval = SendInterval();
    nextSendTime_ = (std::floor((now + SEND_SLACK_SECONDS) / interval) + 1.0) * interval;

    const Vec3 position = GetEntity().Position();
    const Quat rotation = GetEntity().Rotation();
    const bool changed = glm::distance(position, sentPosition_) > positionEpsilon ||
                         AngleBetweenDegrees(rotation, sentRotation_) > rotationEpsilonDegrees;
    if (changed) {
        if (OutOfRange(position) && !warnedOutOfRange_) {
            warnedOutOfRange_ = true;
            Log::Warning("\"" + GetEntity().name +
                         "\" is beyond the synchronised range; clients see it clamped");
        }
        sentPosition_ = position;
        sentRotation_ = rotation;
        hasMoved_ = true;
    }
    moving_ = changed;
    snapshot = TransformSnapshot::FromPose(NetId(), sentPosition_, sentRotation_, !changed);
    return true;
}

void NetworkTransform::ReceiveSnapshot(double hostTime, const Vec3& position, const Quat& rotation,
                                       bool atRest) {
    const double interval = SendInterval();
    const PoseSample* newest = buffer_.Newest();
    // Starting from rest: hold the resting pose until one send before this one, so the first
    // stretch of motion plays at its real speed instead of being squeezed into one frame.
    if (newest == nullptr) {
        buffer_.Add({hostTime - interval, GetEntity().Position(), GetEntity().Rotation(), true});
    } else if (newest->atRest && hostTime - newest->time > interval * 1.5) {
        buffer_.Add({hostTime - interval, newest->position, newest->rotation, true});
    }
    if (buffer_.Add({hostTime, position, rotation, atRest})) {
        settled_ = false;
    }
}

void NetworkTransform::Update() {
    if (settled_ || IsServer() || !IsClient()) {
        return;
    }
    const double renderTime =
        Identity()->Client()->SnapshotClock().HostTime(GetScene().Time().realTime) - interpolationDelay;
    const std::optional<PoseSample> pose = buffer_.Sample(renderTime);
    if (!pose) {
        return;
    }
    GetEntity().SetPositionAndRotation(pose->position, pose->rotation);
    buffer_.DropBefore(renderTime);
    // Played up to the final pose: nothing more to write until the body moves again.
    const PoseSample* newest = buffer_.Newest();
    settled_ = newest->atRest && renderTime >= newest->time;
}

}  // namespace sixdice
