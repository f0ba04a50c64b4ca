#include "table/DieStateController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "table/DiePhysicsHandler.h"
#include "table/GameAudioController.h"

namespace sixdice {

namespace {
void PlayOnGameAudio(SoundEffectType type, float volume) {
    GameAudioController* audio = GameAudioController::singleton;
    if (audio == nullptr) {
        Log::Warning("DieStateController: no game audio controller to play a die sound");
        return;
    }
    audio->PlaySound(type, volume);
}
}  // namespace

DieStateController::DieStateController() {
    RegisterRemoteCallsOnce<DieStateController>(
        "DieStateController", [](RemoteCallTable<DieStateController>& calls) {
            calls.ClientCall(RPC_PLAY_SELECTED_SOUND, "RpcPlaySelectedSound",
                             &DieStateController::RpcPlaySelectedSound);
            calls.ClientCall(RPC_PLAY_HIT_SOUND, "RpcPlayHitSound", &DieStateController::RpcPlayHitSound);
        });
}

void DieStateController::Start() {
    rb = GetEntity().GetComponent<RigidBody>();
}

void DieStateController::OnStartClient() {
    // Only the host simulates dice; everyone else shows the poses it sends.
    if (!HasAuthority()) {
        DisablePhysics();
    }
}

void DieStateController::DisablePhysics() {
    if (auto* handler = GetEntity().GetComponent<DiePhysicsHandler>()) {
        handler->SetEnabled(false);
    }
    if (auto* collider = GetEntity().GetComponent<BoxCollider>()) {
        collider->SetEnabled(false);
    }
}

float DieStateController::HitVolume(float relativeSpeed) {
    return std::clamp((relativeSpeed - SILENT_HIT_SPEED) / (FULL_HIT_SPEED - SILENT_HIT_SPEED), 0.0f, 1.0f);
}

void DieStateController::OnCollisionEnter(const Collision& collision) {
    // A locked die (on the rail, carried, being reset) makes no sound.
    if (!HasAuthority() || rb == nullptr || rb->IsKinematic()) {
        return;
    }
    CallRpcPlayHitSound(HitVolume(glm::length(collision.relativeVelocity)));
}

void DieStateController::CallRpcPlaySelectedSound() {
    // Clients decide by the flag they hold, and fields otherwise leave at the end of the frame, after
    // this call: send the changed flag ahead of it.
    if (IsServer()) {
        Identity()->Server()->SendDirtyFields();
    }
    SendClientCall(RPC_PLAY_SELECTED_SOUND, &DieStateController::RpcPlaySelectedSound);
}

void DieStateController::CallRpcPlayHitSound(float hitVolumn) {
    SendClientCall(RPC_PLAY_HIT_SOUND, &DieStateController::RpcPlayHitSound, hitVolumn);
}

void DieStateController::RpcPlaySelectedSound() {
    // Decided by the flag as this client holds it when the call arrives.
    PlayOnGameAudio(isSelected ? SoundEffectType::Select : SoundEffectType::Deselect, 1.0f);
}

void DieStateController::RpcPlayHitSound(float hitVolumn) {
    // The volume comes off the wire; an output must never get a NaN.
    if (!std::isfinite(hitVolumn)) {
        Log::Error("RpcPlayHitSound: volume is not a number; playing silently");
        hitVolumn = 0.0f;
    }
    PlayOnGameAudio(SoundEffectType::DieHit, std::clamp(hitVolumn, 0.0f, 1.0f));
}

}  // namespace sixdice
