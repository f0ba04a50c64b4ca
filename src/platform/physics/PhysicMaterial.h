#pragma once

#include <memory>
#include <string>

namespace sixdice {

// How two touching materials combine a value; when the two ask for different modes, the later
// mode in this list wins (a frictionless Minimum material stays frictionless against any wall).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Surface of a collider. Colliders share materials by pointer, so "is this still the default
// material" is a pointer comparison, and swapping one takes effect on the next physics step.
struct PhysicMaterial {
    std::string name;
    float friction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

using PhysicMaterialPtr = std::shared_ptr<PhysicMaterial>;

}  // namespace sixdice
