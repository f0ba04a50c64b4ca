/*
 * Forwards each call to the tab manager, turning the tab number into the interface's own tab type
 * on the way. It keeps no state.
 */
#include "app/game/TabBridge.h"

#include "ui/controls/ControlsLayoutSetting.h"
#include "ui/controls/TabManager.h"

namespace sixdice::game {

namespace {
// Any number but PASS_TAB counts as Roll, so callers for whom that matters must check first.
TabButtonType TypeOf(int tabButtonType) {
    return tabButtonType == PASS_TAB ? TabButtonType::Pass : TabButtonType::Roll;
}
}  // namespace

void ShowTabs(TabManager& tabs) {
    tabs.ShowTabs();
}

void HideTabs(TabManager& tabs) {
    tabs.HideTabs();
}

void SetTabInteractable(TabManager& tabs, int tabButtonType, bool isEnabled) {
    // Without this check an unknown number would fall through TypeOf and switch the Roll tab.
    if (tabButtonType == ROLL_TAB || tabButtonType == PASS_TAB) {
        tabs.SetInteractable(TypeOf(tabButtonType), isEnabled);
    }
}

bool TriggerTabShortcut(TabManager& tabs, int tabButtonType) {
    return tabs.TriggerShortcut(TypeOf(tabButtonType));
}

TabButton* CurrentTab(const TabManager& tabs, int tabButtonType) {
    return tabButtonType == PASS_TAB ? tabs.CurrentPassButton() : tabs.CurrentRollButton();
}

// The signal is the manager's own, so listeners added through the reference stay with the manager.
Signal<>& TabTapped(TabManager& tabs, int tabButtonType) {
    return tabButtonType == PASS_TAB ? tabs.m_PassTapped : tabs.m_RollTapped;
}

void ApplyControlsLayout(TabManager& tabs, int settingsIndex) {
    tabs.SetControlsMode(ControlsModeFromSettingsIndex(settingsIndex));
}

}  // namespace sixdice::game
