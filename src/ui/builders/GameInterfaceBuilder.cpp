/*
 * Assembles the in-game interface from its parts. The root comes first because its layers are the
 * parents of the rest, and the pause menu precedes the controls, which take its page.
 */
#include "ui/builders/GameInterfaceBuilder.h"

namespace sixdice {

GameInterface BuildGameInterface(Scene& scene, UiChannels& channels, const UiClips& clips) {
    GameInterface built;
    built.root = BuildInterfaceRoot(scene, clips);
    built.pauseMenu = BuildPauseMenu(*built.root.pagesLayer);
    built.controls = BuildInGameControls(*built.root.hudLayer, nullptr, built.pauseMenu.page);
    built.overlays = BuildPostGameOverlays(*built.root.overlaysLayer, channels, clips);
    built.disconnected = BuildGameDisconnected(*built.root.overlaysLayer);
    return built;
}

}  // namespace sixdice
