#pragma once

namespace sixdice {

class ClickBlockController;
class Entity;
class PageManager;
class Scene;
struct UiClips;

namespace ui2d {
class Canvas;
class Image;
}  // namespace ui2d

// The canvas every screen hangs under, in drawing order: the in-game HUD, the click blocker, the
// menu pages, the overlays. The blocker and the page manager sit on the root, an ancestor of all.
struct InterfaceRoot {
    Entity* root = nullptr;
    ui2d::Canvas* canvas = nullptr;
    PageManager* pageManager = nullptr;
    ClickBlockController* clickBlocker = nullptr;
    ui2d::Image* blockingImage = nullptr;
    Entity* letterboxLayer = nullptr;
    Entity* hudLayer = nullptr;
    Entity* pagesLayer = nullptr;
    Entity* overlaysLayer = nullptr;
};

InterfaceRoot BuildInterfaceRoot(Scene& scene, const UiClips& clips);

}  // namespace sixdice
