/*
 * Flings a physics body from its rest pose on the host and has the clients play the sound. Start
 * records the pose and freezes the body; Throw puts it back there, releases it, pushes it and
 * sends the client call. Start must therefore run before the first Throw, or the plank would jump
 * to the default pose.
 */
#include "table/BustPlankPhysics.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "table/GameAudioController.h"
#include "table/RandomPoint.h"

namespace sixdice {

BustPlankPhysics::BustPlankPhysics() {
    RegisterRemoteCallsOnce<BustPlankPhysics>(
        "BustPlankPhysics", [](RemoteCallTable<BustPlankPhysics>& calls) {
            calls.ClientCall(RPC_PLAY_THROW_CLIP, "RpcPlayThrowClip", &BustPlankPhysics::RpcPlayThrowClip);
        });
}

void BustPlankPhysics::Awake() {
    rb = GetEntity().GetComponent<RigidBody>();
}

void BustPlankPhysics::OnStartClient() {
    // Clients only show the pose the host sends; the client call still arrives here. The body is
    // locked too, or gravity would fight the poses that arrive.
    if (!IsServer()) {
        SetEnabled(false);
        if (rb != nullptr) {
            rb->SetKinematic(true);
        }
    }
}

void BustPlankPhysics::Start() {
    iPosition = GetEntity().Position();
    iRotation = GetEntity().Rotation();
    if (rb != nullptr) {
        rb->SetKinematic(true);
    }
}

void BustPlankPhysics::Throw() {
    GetEntity().SetPositionAndRotation(iPosition, iRotation);
    if (rb != nullptr) {
        rb->SetKinematic(false);
        // Right() is read after the pose is reset, so the plank flies the same way however it
        // landed last time.
        rb->AddVelocityChange(throwForce * GetEntity().Right());
        // The random part, a point in the unit sphere, varies the tumble around throwSpin.
        rb->AddAngularVelocityChange(RandomInsideUnitSphere(GetScene().GetRandom()) + throwSpin);
    }
    CallRpcPlayThrowClip();
}

void BustPlankPhysics::CallRpcPlayThrowClip() {
    SendClientCall(RPC_PLAY_THROW_CLIP, &BustPlankPhysics::RpcPlayThrowClip);
}

void BustPlankPhysics::RpcPlayThrowClip() {
    // A missing controller or audio source costs only the sound, not the throw.
    GameAudioController* audio = GameAudioController::singleton;
    if (audio == nullptr || audio->audioSource == nullptr) {
        Log::Warning("BustPlankPhysics: no game audio controller to play the throw");
        return;
    }
    audio->audioSource->Play(throwClip, 1.0f);
}

}  // namespace sixdice
