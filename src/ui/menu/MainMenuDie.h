#pragma once

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Component.h"

namespace sixdice {

class RigidBody;

// A decorative die of the main menu that hops when tapped.
class MainMenuDie : public Component {
public:
    static constexpr float HOP_SPEED = 5.0f;
    static constexpr float HOP_SPIN = 2.0f;

    std::vector<AudioClipPtr> sounds;

    void Hop();

protected:
    void Start() override;

private:
    RigidBody* rb = nullptr;
};

}  // namespace sixdice
