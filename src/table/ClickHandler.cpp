/*
 * Turns a press of the primary pointer into at most one reaction in the 3D world.
 * PointerRayThisFrame first decides whether the press counts and gives a ray, or nothing;
 * ClickableCollider uses the same gate. Update then tries the play area, and only if the ray meets
 * nothing there does it try the menu dice. Listeners of m_DieClicked run inside Update.
 */
#include "table/ClickHandler.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "table/CameraRigController.h"
#include "table/Constants.h"
#include "table/IPhantomFollower.h"
#include "table/MakePhantom.h"
#include "ui/menu/MainMenuDie.h"
#include "ui/pages/PageManager.h"

namespace sixdice {

ClickHandler* ClickHandler::singleton = nullptr;

std::optional<render::Ray> PointerRayThisFrame(const Scene& scene, const CameraRigController* rig) {
    const input::PointerInput& pointer = input::PointerInput::Current();
    if (!pointer.GetPrimaryDown()) {
        return std::nullopt;
    }
    // The rig's camera comes first; the scene's main camera stands in when there is no rig or the
    // rig has none.
    const render::Camera* camera =
        rig != nullptr && rig->MainCamera() != nullptr ? rig->MainCamera() : render::Camera::Main(scene);
    if (camera == nullptr) {
        return std::nullopt;
    }
    const render::Ray ray = camera->ScreenPointToRay(pointer.PrimaryPosition());
    // A missing rig or page manager counts as nothing moving and nothing open, so it does not
    // block the tap.
    if ((rig != nullptr && rig->IsMoving()) ||
        (PageManager::main != nullptr && PageManager::main->IsPageOpenOrMoving())) {
        return std::nullopt;
    }
    return ray;
}

void ClickHandler::Awake() {
    ClaimSingleton(singleton, this);
}

void ClickHandler::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

void ClickHandler::Update() {
    const std::optional<render::Ray> ray = PointerRayThisFrame(GetScene(), cameraRigController);
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!ray || world == nullptr) {
        return;
    }
    // A real die lies exactly inside its phantom's box on the same layer: the ray passes through real
    // dice, or a tap on a die would reach either of the two.
    const auto dieHit =
        world->Raycast(ray->origin, ray->direction, Constants::RAYCAST_RANGE,
                       LayerBit(Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT)), true,
                       [](const Entity& entity) { return entity.GetComponent<MakePhantom>() == nullptr; });
    // A hit ends the update even when no event is raised, so one press cannot also hop a menu die
    // on the same ray.
    if (dieHit) {
        // Only phantoms are tappable on this layer; any other hit is not a die tap.
        if (const auto* phantom = dieHit->entity->GetComponent<IPhantomFollower>()) {
            // A phantom may be following nothing; no event is raised then, so listeners never
            // receive null from here.
            if (Entity* realDie = phantom->GetFollowObject()) {
                m_DieClicked.Invoke(realDie);
            }
        }
        return;
    }
    const auto menuHit = world->Raycast(ray->origin, ray->direction, Constants::RAYCAST_RANGE,
                                        LayerBit(Constants::NameToLayer(Constants::LAYERS::MENU_DIE)));
    if (menuHit) {
        if (auto* menuDie = menuHit->entity->GetComponent<MainMenuDie>()) {
            menuDie->Hop();
        }
    }
}

}  // namespace sixdice
