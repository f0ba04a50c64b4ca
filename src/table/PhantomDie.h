#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "progression/Color32.h"
#include "table/IPhantomFollower.h"

namespace sixdice {

class CollectibleDie;
class DieStateController;

// What the renderer applies to a phantom each frame. The phantom's layer is set on its entity.
struct PhantomDrawState {
    bool drawn = false;            // the mesh renderer is enabled
    bool outlineEnabled = false;   // the outline effect component is enabled
    bool tintMaterial = false;     // the renderer shows tintMaterial instead of defaultMaterial
    bool emissionKeyword = false;  // "_EMISSION" is on in the renderer's material

    friend bool operator==(const PhantomDrawState&, const PhantomDrawState&) = default;
};

// The phantom's side: every frame it takes the real die's layer, is drawn only while the die is
// shown and shows the selection with this device's effect. Pure functions of the die's two flags.
class PhantomDie : public Component, public IPhantomFollower {
public:
    static constexpr const char* EMISSION_KEYWORD = "_EMISSION";
    static constexpr const char* EMISSION_COLOR_PROPERTY = "_EmissionColor";

    Color32 tintColor{255, 128, 128, 255};
    Color32 emissionColor{75, 75, 75, 255};
    Entity* followObject = nullptr;
    DieStateController* dieNetworkHandler = nullptr;

    void AssignFollowObject(Entity* follow) override;
    Entity* GetFollowObject() const override;

    const PhantomDrawState& DrawState() const { return drawState; }
    // The followed die's applied look, for the renderer; null until the die has one.
    const CollectibleDie* Look() const;
    // The tint material's colour made from the default material's: each channel times tintColor / 255.
    Vec4 TintedColor(const Vec4& materialColor) const;
    // tintColor or emissionColor as the renderer's 0..1 channels.
    static Vec4 ToVec4(Color32 color);

protected:
    void Update() override;

private:
    Entity* LiveFollowObject() const;

    std::uint64_t followId = 0;
    PhantomDrawState drawState;
};

}  // namespace sixdice
