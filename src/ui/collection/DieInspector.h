#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice {

class CollectibleDie;
class DiceCollection;
class DieLooks;

namespace ui2d {
class ModelView;
class TextLabel;
}  // namespace ui2d

// A large die of the catalogue, shown in 3D. It turns under a flick (Spin) and slows down by itself;
// ResetRotation brings it back to its first pose.
class DieInspector : public Component {
public:
    static constexpr float SPIN_DAMPING = 1.6f;  // per second

    bool autoRotate = false;
    const DiceCollection* allDice = nullptr;
    ui2d::ModelView* view = nullptr;
    ui2d::TextLabel* nameText = nullptr;
    // What the name line says while no die is shown.
    std::string emptyText;
    DieLooks* dieLooks = nullptr;
    // Radians per second about each axis; the die's body turning.
    Vec3 angularVelocity{0.0f};

    void ResetRotation();
    // Null shows nothing.
    void ChangeDie(const CollectibleDie* newDie);
    void Spin(const Vec3& impulse);

protected:
    void Start() override;
    void Update() override;

private:
    Quat startingRotation = IdentityQuat();
};

}  // namespace sixdice
