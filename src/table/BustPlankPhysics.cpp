#include "table/BustPlankPhysics.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "table/GameAudioController.h"
#include "table/RandomPoint.h"
#include "table/TableNetwork.h"

namespace sixdice {

void BustPlankPhysics::Awake() {
    rb = GetEntity().GetComponent<RigidBody>();
}

void BustPlankPhysics::Start() {
    // Clients only show the pose the host sends; the client call still arrives here.
    if (!TableNetwork::Current().IsHost()) {
        SetEnabled(false);
        return;
    }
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
        rb->AddVelocityChange(throwForce * GetEntity().Right());
        rb->AddAngularVelocityChange(RandomInsideUnitSphere(GetScene().GetRandom()) + throwSpin);
    }
    RpcPlayThrowClip();
}

void BustPlankPhysics::RpcPlayThrowClip() {
    TableNetwork& network = TableNetwork::Current();
    if (!network.IsHost()) {
        Log::Error("RPC Function RpcPlayThrowClip called on client.");
        return;
    }
    network.SendRpcPlayThrowClip(*this);
}

void BustPlankPhysics::ReceiveRpcPlayThrowClip() {
    GameAudioController* audio = GameAudioController::singleton;
    if (audio == nullptr || audio->audioSource == nullptr) {
        Log::Warning("BustPlankPhysics: no game audio controller to play the throw");
        return;
    }
    audio->audioSource->Play(throwClip, 1.0f);
}

}  // namespace sixdice
