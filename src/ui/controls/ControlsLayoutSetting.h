#pragma once

#include <string_view>

#include "ui/controls/ControlsModeType.h"

namespace sixdice {

// The settings page stores its own option index for the layout, not the layout's value.
inline constexpr std::string_view CONTROLS_PREFS_KEY = "appSettings.controls";

// Settings index 0 Classic, 1 LeftHand, 2 RightHand; anything else Classic.
constexpr ControlsModeType ControlsModeFromSettingsIndex(int controlsModeIndex) {
    switch (controlsModeIndex) {
        case 1:
            return ControlsModeType::LeftHand;
        case 2:
            return ControlsModeType::RightHand;
        default:
            return ControlsModeType::Classic;
    }
}

}  // namespace sixdice
