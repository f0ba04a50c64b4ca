/*
 * Creates the interface's root entity with its canvas and stacks the layers under it. Creation
 * order is drawing order: letterbox, HUD, click blocker, pages, overlays. Moving one of the
 * AddStretched calls therefore changes what covers what, and which layers the blocker shields.
 */
#include "ui/builders/InterfaceRootBuilder.h"

#include "platform/core/Scene.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/Image.h"
#include "ui/pages/ClickBlockController.h"
#include "ui/pages/PageManager.h"
#include "ui/widgets/Theme.h"
#include "ui/widgets/UiClips.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

InterfaceRoot BuildInterfaceRoot(Scene& scene, const UiClips& clips) {
    InterfaceRoot built;
    Entity& root = scene.CreateEntity("Interface");
    built.root = &root;
    built.canvas = &root.AddComponent<ui2d::Canvas>();
    built.canvas->scaler.referenceResolution = Vec2(theme::REFERENCE_WIDTH, theme::REFERENCE_HEIGHT);
    built.canvas->scaler.mode = ui2d::CanvasScaler::Mode::Expand;

    // Under everything else: the game may cover the world outside the portrait screen it is made for.
    built.letterboxLayer = &widgets::AddStretched(root, "Letterbox");
    built.hudLayer = &widgets::AddStretched(root, "Hud");

    Entity& blocker = widgets::AddStretched(root, "ClickBlocker");
    built.blockingImage = &blocker.AddComponent<ui2d::Image>();
    // Invisible through its zero alpha, and disabled below so that taps reach the HUD until it is
    // turned on. Lying between the HUD and the pages, it can stop taps on the HUD but not on pages
    // or overlays.
    built.blockingImage->color = ui2d::Color{0.0f, 0.0f, 0.0f, 0.0f};
    built.blockingImage->SetEnabled(false);
    built.clickBlocker = &root.AddComponent<ClickBlockController>(built.blockingImage);

    built.pagesLayer = &widgets::AddStretched(root, "Pages");
    built.overlaysLayer = &widgets::AddStretched(root, "Overlays");

    built.pageManager = &root.AddComponent<PageManager>();
    built.pageManager->tapSound = clips.tap;
    built.pageManager->showPaperSound = clips.paperShow;
    built.pageManager->hidePaperSound = clips.paperHide;
    return built;
}

}  // namespace sixdice
