/*
 * Carries an entity to a target pose along an arc, one step per Moving call. Time drives the eased
 * blend of position and rotation, while the flat distance already covered drives the height added
 * on top. Without a GlobalConfig the blend is linear and the lift is zero.
 */
#include "table/ParabolaObjectMover.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "table/GlobalConfig.h"

namespace sixdice {

namespace {
// Distance in the horizontal plane; y is left out so the lift does not affect the measured share.
float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

Quat Nlerp(const Quat& from, const Quat& to, float t) {
    // Through the shorter way round, as a game engine's quaternion lerp does.
    const Quat end = glm::dot(from, to) < 0.0f ? -to : to;
    // A component-wise blend falls short of unit length, so it is normalised to stay a rotation.
    return glm::normalize(Quat(from.w + (end.w - from.w) * t, from.x + (end.x - from.x) * t,
                               from.y + (end.y - from.y) * t, from.z + (end.z - from.z) * t));
}
}  // namespace

ParabolaObjectMover::ParabolaObjectMover(Entity& entity, const Vec3& target, const Quat& targetRot)
    : transform(&entity),
      rb(entity.GetComponent<RigidBody>()),
      originPosition(entity.Position()),
      targetPosition(target),
      totalFlatDistance(Flat(originPosition, target)),
      originRotation(entity.Rotation()),
      targetRotation(targetRot) {
    if (GlobalConfig::singleton == nullptr) {
        Log::Error("ParabolaObjectMover: no GlobalConfig; moving \"" + entity.name + "\" straight");
    }
}

float ParabolaObjectMover::FlatDistance() const {
    return Flat(transform->Position(), targetPosition);
}

bool ParabolaObjectMover::Moving() {
    timer += transform->GetScene().Time().realDeltaTime;
    if (rb != nullptr) {
        rb->SetKinematic(true);
    }
    // Uses the position left by the previous step: with 10 units in total and 4 still to go, f is
    // 0.6. A purely vertical move keeps f at 0, which also avoids dividing by zero.
    const float f =
        totalFlatDistance <= 0.0f ? 0.0f : (totalFlatDistance - FlatDistance()) / totalFlatDistance;
    const GlobalConfig* config = GlobalConfig::singleton;
    const float progress = timer / duration;
    const float e =
        std::clamp(config != nullptr ? config->easingCurve.Evaluate(progress) : progress, 0.0f, 1.0f);
    const float lift = config != nullptr ? config->parabolaCurve.Evaluate(f) * 4.0f : 0.0f;
    const Vec3 position = glm::mix(originPosition, targetPosition, e) + Vec3(0.0f, lift, 0.0f);
    transform->SetPositionAndRotation(position, Nlerp(originRotation, targetRotation, e));
    // The time limit, 1.1 * 0.8 = 0.88 s, ends the move even if a curve never brings the position
    // exactly onto the target.
    if (position != targetPosition && timer < 1.1f * duration) {
        return true;
    }
    transform->SetPositionAndRotation(targetPosition, targetRotation);
    return false;
}

}  // namespace sixdice
