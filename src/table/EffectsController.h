#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "table/DieSelectEffectsType.h"

namespace sixdice {

// Holds the selection effect of this device. Author the effect in the entity's template: a weak
// device's check runs when the component is created, and a value set after that overrides it.
class EffectsController : public Component {
public:
    // Devices at or below this shader level cannot afford outlines or emission: they get the tint.
    static constexpr int LOW_SHADER_LEVEL = 20;
    // What a headless run reports, so the authored effect stands.
    static constexpr int HEADLESS_SHADER_LEVEL = 50;

    using ShaderLevelQuery = std::function<int()>;

    static EffectsController* main;

    DieSelectEffectsType dieSelectEffectsType = DieSelectEffectsType::Outline;

    // The renderer installs the device's query; an empty one restores the headless level.
    static void SetShaderLevelQuery(ShaderLevelQuery query);
    static int GraphicsShaderLevel();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace sixdice
