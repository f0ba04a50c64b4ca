#pragma once

#include "ui/builders/GameDisconnectedBuilder.h"
#include "ui/builders/InGameControlsBuilder.h"
#include "ui/builders/InterfaceRootBuilder.h"
#include "ui/builders/PauseMenuBuilder.h"
#include "ui/builders/PostGameOverlaysBuilder.h"

namespace sixdice {

class Scene;
struct UiChannels;
struct UiClips;

// The in-game part of the interface in one call: root with blocker and page manager, HUD with the
// tabs, pause page, post-game overlays and the disconnect screen. Build it, and any other page under
// pagesLayer, before the scene's first tick so the page manager finds every page and button.
struct GameInterface {
    InterfaceRoot root;
    InGameControls controls;
    PauseMenu pauseMenu;
    PostGameOverlays overlays;
    GameDisconnectedScreen disconnected;
};

GameInterface BuildGameInterface(Scene& scene, UiChannels& channels, const UiClips& clips);

}  // namespace sixdice
