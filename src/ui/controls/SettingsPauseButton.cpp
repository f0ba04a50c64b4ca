/*
 * Opens one of two pages on request; either page pointer may be left unset, and then the request
 * logs a warning and shows nothing.
 */
#include "ui/controls/SettingsPauseButton.h"

#include "platform/core/Log.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

void SettingsPauseButton::ShowSettings() {
    if (settingsMenu == nullptr) {
        Log::Warning("SettingsPauseButton has no settings page to show");
        return;
    }
    settingsMenu->Show();
}

void SettingsPauseButton::ShowPause() {
    if (pauseMenu == nullptr) {
        Log::Warning("SettingsPauseButton has no pause page to show");
        return;
    }
    pauseMenu->Show();
}

}  // namespace sixdice
