#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/common/LifetimeToken.h"
#include "ui/controls/ControlsModeType.h"
#include "ui/controls/TabButtonType.h"

namespace sixdice {

class TabButton;

// The in-game Roll and Pass tabs in three layouts, one pair visible at a time. Any click on a Roll or
// Pass tab becomes m_RollTapped or m_PassTapped, which the local human player listens to. The layout
// is applied by the settings page; the manager reads no stored setting itself.
class TabManager : public Component {
public:
    ControlsModeType controlsMode = ControlsModeType::Classic;
    TabButton* classicRollButton = nullptr;
    TabButton* classicPassButton = nullptr;
    TabButton* rightRollButton = nullptr;
    TabButton* rightPassButton = nullptr;
    TabButton* leftRollButton = nullptr;
    TabButton* leftPassButton = nullptr;

    Signal<> m_RollTapped;
    Signal<> m_PassTapped;

    static TabManager* singleton;

    void SetControlsMode(ControlsModeType newControlsMode);
    void UpdateControlsMode();
    void ShowTabs();
    void HideTabs();
    void SetInteractable(TabButtonType tabButtonType, bool isInteractable);
    void RollTapHandler() { m_RollTapped.Invoke(); }
    void PassTapHandler() { m_PassTapped.Invoke(); }

    // For keyboard shortcuts: acts as a tap on the current layout's tab of that type would, so it
    // raises the same Signal only while that tab is slid in and interactable. True when it did.
    bool TriggerShortcut(TabButtonType tabButtonType);

    // The pair of the current layout (any unknown mode counts as Classic).
    TabButton* CurrentRollButton() const;
    TabButton* CurrentPassButton() const;

    const std::vector<TabButton*>& AllButtons() const { return allButtons; }
    const std::vector<TabButton*>& RollButtons() const { return rollButtons; }
    const std::vector<TabButton*>& PassButtons() const { return passButtons; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Lists are built on the first frame, or earlier if an operation needs them first.
    void BuildLists();

    std::vector<TabButton*> allButtons;
    std::vector<TabButton*> rollButtons;
    std::vector<TabButton*> passButtons;
    bool listsBuilt_ = false;
    LifetimeToken lifetime_;
};

}  // namespace sixdice
