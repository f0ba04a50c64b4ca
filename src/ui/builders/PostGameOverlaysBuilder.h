#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class Entity;
class GameEventListener;
class GameOverlayManager;
class GameResultsUI;
class GameRewardsUI;
struct UiChannels;
struct UiClips;

// The results and die-won overlays with their queue. The queue's overlay-hidden channel is wired to
// ShowNextOverlay here, by a listener on the manager's entity.
struct PostGameOverlays {
    GameOverlayManager* manager = nullptr;
    GameEventListener* overlayHiddenListener = nullptr;
    GameResultsUI* results = nullptr;
    Entity* victorySign = nullptr;
    Entity* defeatSign = nullptr;
    // Both final scores, under the dice.
    ui2d::TextLabel* finalScore = nullptr;
    widgets::ButtonParts replay;
    widgets::ButtonParts exit;
    GameRewardsUI* rewards = nullptr;
    // Where the won die is shown; the renderer draws the die's mesh over this plate.
    Entity* dieDisplay = nullptr;
    widgets::ButtonParts collect;
};

PostGameOverlays BuildPostGameOverlays(Entity& overlaysLayer, UiChannels& channels, const UiClips& clips);

}  // namespace sixdice
