#pragma once

#include <cstdint>

#include "platform/netfw/NetComponent.h"
#include "platform/physics/PhysicsListener.h"

namespace sixdice {

class RigidBody;

// The die's replicated flags (shown, selected), its sounds, and switching its physics off on every
// peer that does not simulate it.
class DieStateController : public NetComponent, public PhysicsListener {
public:
    static constexpr std::uint32_t RPC_PLAY_SELECTED_SOUND = 0x8A6D5BFD;
    static constexpr std::uint32_t RPC_PLAY_HIT_SOUND = 0x7DD4E2D3;
    // Contact speeds at or below the first are silent, at or above the second full volume.
    static constexpr float SILENT_HIT_SPEED = 1.0f;
    static constexpr float FULL_HIT_SPEED = 5.0f;

    SyncField<bool> isVisible{*this};
    SyncField<bool> isSelected{*this};
    RigidBody* rb = nullptr;

    DieStateController();

    void DisablePhysics();
    static float HitVolume(float relativeSpeed);

    // Senders: host only; a client logs the refusal and sends nothing.
    void CallRpcPlaySelectedSound();
    void CallRpcPlayHitSound(float hitVolumn);

    // Client-call bodies, run on every client.
    void RpcPlaySelectedSound();
    void RpcPlayHitSound(float hitVolumn);

    void OnCollisionEnter(const Collision& collision) override;

protected:
    void Start() override;
    void OnStartClient() override;
};

}  // namespace sixdice
