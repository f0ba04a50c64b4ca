#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class SettingsPauseButton;
class TabButton;
class TabManager;

// The in-game HUD: a ribbon with the pause and settings buttons at the top, and the Roll and Pass
// tabs of the three layouts at the bottom, all slid out until the local player is to act.
struct InGameControls {
    Entity* ribbon = nullptr;
    SettingsPauseButton* settingsPauseButton = nullptr;
    widgets::ButtonParts pauseButton;
    widgets::ButtonParts settingsButton;
    TabManager* tabManager = nullptr;
    // The bottom corners' slots that hold the tabs.
    Entity* leftTabs = nullptr;
    Entity* rightTabs = nullptr;
    TabButton* classicRoll = nullptr;
    TabButton* classicPass = nullptr;
    TabButton* rightRoll = nullptr;
    TabButton* rightPass = nullptr;
    TabButton* leftRoll = nullptr;
    TabButton* leftPass = nullptr;
};

// How far a tab slides: from below the screen's bottom edge up into its place.
inline constexpr float TAB_SLIDE_DISTANCE = 320.0f;

// Either page may be null and be given to the settings-pause button later.
InGameControls BuildInGameControls(Entity& hudLayer, CanvasPage* settingsPage, CanvasPage* pausePage);

}  // namespace sixdice
