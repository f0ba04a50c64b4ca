#pragma once

#include "ui/widgets/OptionRow.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class SettingsMenu;
class TabManager;

namespace ui2d {
class Slider;
class TextLabel;
}  // namespace ui2d

// The settings page: shadows, sound-effect volume, controls layout, the coach and a close button.
struct SettingsScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    SettingsMenu* menu = nullptr;
    OptionRow shadows;
    ui2d::Slider* volume = nullptr;
    ui2d::TextLabel* volumeValue = nullptr;
    OptionRow controls;
    // Off by default; stored under CoachSetting::KEY.
    OptionRow coach;
    widgets::ButtonParts close;
};

SettingsScreen BuildSettingsPage(Entity& pagesLayer, TabManager* tabManager);

}  // namespace sixdice
