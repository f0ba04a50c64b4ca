#pragma once

#include "platform/core/Component.h"

namespace sixdice {

class CanvasPage;

// The in-game ribbon's two buttons: open the settings page or the pause page.
class SettingsPauseButton : public Component {
public:
    CanvasPage* settingsMenu = nullptr;
    CanvasPage* pauseMenu = nullptr;

    void ShowSettings();
    void ShowPause();
};

}  // namespace sixdice
