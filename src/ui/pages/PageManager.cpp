/*
 * Gathers the scene's pages and answers whether one of them is in the way of the table. Start
 * collects CanvasPage components from the whole scene but buttons from this entity's own
 * hierarchy, then listens to both through lifetime_.
 */
#include "ui/pages/PageManager.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/ui2d/Button.h"
#include "ui/common/Hierarchy.h"
#include "ui/common/UiSound.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

PageManager* PageManager::main = nullptr;

void PageManager::Awake() {
    ClaimSingleton(main, this);
}

void PageManager::OnDestroy() {
    // Expired first so that guarded listeners, which capture this, do nothing if a page or button
    // outlives the manager.
    lifetime_.Expire();
    ReleaseSingleton(main, this);
}

void PageManager::Start() {
    canvasPages.clear();
    for (const auto& entity : GetScene().Entities()) {
        if (!entity->IsDestroyed()) {
            for (CanvasPage* page : entity->GetComponents<CanvasPage>()) {
                canvasPages.push_back(page);
            }
        }
    }
    for (CanvasPage* page : canvasPages) {
        page->m_OnShow.AddListener(lifetime_.Guard([this] { PageDidShow(); }));
    }
    for (ui2d::Button* button : CollectInChildren<ui2d::Button>(GetEntity())) {
        button->m_OnClick.AddListener(
            lifetime_.Guard([this] { UiSound::PlayOneShot(tapSound, TAP_VOLUME); }));
    }
}

bool PageManager::IsPageOpenOrMoving() const {
    return std::any_of(canvasPages.begin(), canvasPages.end(), [](const CanvasPage* page) {
        // isShowing turns false as a hide slide begins, so IsMoving is needed to count a page that
        // is still leaving.
        return !page->IsDestroyed() && (page->IsMoving() || page->IsShowing());
    });
}

}  // namespace sixdice
