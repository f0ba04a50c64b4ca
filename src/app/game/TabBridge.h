#pragma once

#include "platform/core/Signal.h"

namespace sixdice {

class TabButton;
class TabManager;

namespace game {

// The tab manager's operations with the tab type as its number (Roll 0, Pass 1). Trap: the match and
// the interface each declare their own TabButtonType in the same namespace, so no file may see both;
// files that see the match's reach the tab manager through these.
inline constexpr int ROLL_TAB = 0;
inline constexpr int PASS_TAB = 1;

void ShowTabs(TabManager& tabs);
void HideTabs(TabManager& tabs);
void SetTabInteractable(TabManager& tabs, int tabButtonType, bool isEnabled);
bool TriggerTabShortcut(TabManager& tabs, int tabButtonType);
TabButton* CurrentTab(const TabManager& tabs, int tabButtonType);
Signal<>& TabTapped(TabManager& tabs, int tabButtonType);
// The layout the settings page's stored option index stands for.
void ApplyControlsLayout(TabManager& tabs, int settingsIndex);

}  // namespace game
}  // namespace sixdice
