/*
 * Sorts six authored tabs into Roll and Pass lists and turns clicks on them into two signals.
 * Sliding and interactability are applied to whole lists, so the tabs of hidden layouts stay in
 * step with the visible pair. The current layout matters only when UpdateControlsMode picks what
 * to display and when TriggerShortcut picks which tab to act for. Methods that walk the lists call
 * BuildLists first, so they also work before Start has run.
 */
#include "ui/controls/TabManager.h"

#include <iterator>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/ui2d/Button.h"
#include "ui/controls/TabButton.h"

namespace sixdice {

TabManager* TabManager::singleton = nullptr;

void TabManager::Awake() {
    ClaimSingleton(singleton, this);
}

void TabManager::OnDestroy() {
    // The click listeners capture this, so the token guarding them is expired as the manager goes
    // away.
    lifetime_.Expire();
    ReleaseSingleton(singleton, this);
}

void TabManager::BuildLists() {
    if (listsBuilt_) {
        return;
    }
    // The lists are filled once, so the six pointers must be set before the first call; later
    // changes to them do not reach the lists.
    listsBuilt_ = true;
    allButtons.clear();
    rollButtons.clear();
    passButtons.clear();
    // The order matters: Roll and Pass alternate, and the loop sorts by index. For example,
    // rightPassButton is at index 3, which is odd, so it goes to passButtons.
    TabButton* const authored[] = {classicRollButton, classicPassButton, rightRollButton,
                                   rightPassButton,   leftRollButton,    leftPassButton};
    for (size_t i = 0; i < std::size(authored); ++i) {
        TabButton* tab = authored[i];
        // Missing tabs are left out, so the lists hold no null and the loops over them need no
        // check.
        if (tab == nullptr) {
            Log::Error("TabManager on " + GetEntity().name + " is missing one of its six tab buttons");
            continue;
        }
        allButtons.push_back(tab);
        (i % 2 == 0 ? rollButtons : passButtons).push_back(tab);
    }
}

void TabManager::Start() {
    BuildLists();
    for (TabButton* tab : rollButtons) {
        // The button is looked up on the entity because tab->button stays null until the tab has
        // run its own FindParts.
        if (auto* button = tab->GetEntity().GetComponent<ui2d::Button>()) {
            button->m_OnClick.AddListener(lifetime_.Guard([this] { RollTapHandler(); }));
        }
    }
    for (TabButton* tab : passButtons) {
        if (auto* button = tab->GetEntity().GetComponent<ui2d::Button>()) {
            button->m_OnClick.AddListener(lifetime_.Guard([this] { PassTapHandler(); }));
        }
    }
}

void TabManager::SetControlsMode(ControlsModeType newControlsMode) {
    controlsMode = newControlsMode;
    UpdateControlsMode();
}

TabButton* TabManager::CurrentRollButton() const {
    switch (controlsMode) {
        case ControlsModeType::RightHand:
            return rightRollButton;
        case ControlsModeType::LeftHand:
            return leftRollButton;
        case ControlsModeType::Classic:
            break;
    }
    return classicRollButton;
}

TabButton* TabManager::CurrentPassButton() const {
    switch (controlsMode) {
        case ControlsModeType::RightHand:
            return rightPassButton;
        case ControlsModeType::LeftHand:
            return leftPassButton;
        case ControlsModeType::Classic:
            break;
    }
    return classicPassButton;
}

void TabManager::UpdateControlsMode() {
    BuildLists();
    // Switching everything off first means the previous layout need not be known.
    for (TabButton* tab : allButtons) {
        tab->SetVisibility(false);
    }
    // These are the authored pointers, not list entries, so they can still be null.
    for (TabButton* tab : {CurrentRollButton(), CurrentPassButton()}) {
        if (tab != nullptr) {
            tab->SetVisibility(true);
        }
    }
}

void TabManager::ShowTabs() {
    BuildLists();
    for (TabButton* tab : allButtons) {
        tab->Show();
    }
}

void TabManager::HideTabs() {
    BuildLists();
    for (TabButton* tab : allButtons) {
        tab->Hide();
    }
}

void TabManager::SetInteractable(TabButtonType tabButtonType, bool isInteractable) {
    BuildLists();
    const std::vector<TabButton*>* tabs = nullptr;
    switch (tabButtonType) {
        case TabButtonType::Roll:
            tabs = &rollButtons;
            break;
        case TabButtonType::Pass:
            tabs = &passButtons;
            break;
    }
    if (tabs == nullptr) {
        return;
    }
    for (TabButton* tab : *tabs) {
        tab->SetInteractable(isInteractable);
    }
}

bool TabManager::TriggerShortcut(TabButtonType tabButtonType) {
    const bool roll = tabButtonType == TabButtonType::Roll;
    if (!roll && tabButtonType != TabButtonType::Pass) {
        return false;
    }
    TabButton* tab = roll ? CurrentRollButton() : CurrentPassButton();
    // Queries do not look up the tab's parts, so a tab that has not found them yet counts as not
    // showing and the shortcut is refused.
    if (tab == nullptr || !tab->IsShowing() || !tab->Interactable()) {
        return false;
    }
    if (roll) {
        RollTapHandler();
    } else {
        PassTapHandler();
    }
    return true;
}

}  // namespace sixdice
