/*
 * Chooses how a selected die is shown from the device's shader level. Awake checks the level once,
 * and Update keeps checking until the effect is Tint; nothing here switches back if the level
 * rises later.
 */
#include "table/EffectsController.h"

#include "platform/core/Singleton.h"

namespace sixdice {

EffectsController* EffectsController::main = nullptr;

namespace {
// Built on first use, so a query can be installed before any controller exists.
EffectsController::ShaderLevelQuery& QuerySlot() {
    static EffectsController::ShaderLevelQuery query;
    return query;
}
}  // namespace

void EffectsController::SetShaderLevelQuery(ShaderLevelQuery query) {
    QuerySlot() = std::move(query);
}

int EffectsController::GraphicsShaderLevel() {
    const ShaderLevelQuery& query = QuerySlot();
    // Without a query the level is 50, above the limit of 20, so the authored effect stays.
    return query ? query() : HEADLESS_SHADER_LEVEL;
}

void EffectsController::Awake() {
    ClaimSingleton(main, this);
    if (GraphicsShaderLevel() <= LOW_SHADER_LEVEL) {
        dieSelectEffectsType = DieSelectEffectsType::Tint;
    }
}

void EffectsController::Update() {
    // The level can fall once the first frames have shown the device is slow.
    if (dieSelectEffectsType != DieSelectEffectsType::Tint && GraphicsShaderLevel() <= LOW_SHADER_LEVEL) {
        dieSelectEffectsType = DieSelectEffectsType::Tint;
    }
}

void EffectsController::OnDestroy() {
    ReleaseSingleton(main, this);
}

}  // namespace sixdice
