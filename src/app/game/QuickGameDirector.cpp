/*
 * Runs a quick game as a chain of throws. Start connects the dice reports, the tabs and the
 * concede click; StartQuickGame then waits out an ad and the camera move before side 0 throws.
 * From there Throw and OnReport take turns, with throwingSide_ as the lock: it holds the side from
 * throw to report, and no other throw begins meanwhile. BackToMenu cancels what is still waiting
 * and clears the lock, so a report arriving at the menu is ignored.
 */
#include "app/game/QuickGameDirector.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "progression/AdsManager.h"
#include "table/CameraRigController.h"
#include "table/DiceGroup.h"
#include "table/DiceRoller.h"
#include "table/DiePhysicsHandler.h"
#include "ui/controls/ControlsLayoutSetting.h"
#include "ui/controls/TabManager.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

void QuickGameDirector::Start() {
    for (int side = 0; side < 2; ++side) {
        if (rollers[static_cast<size_t>(side)] == nullptr) {
            continue;
        }
        if (auto* receiver =
                rollers[static_cast<size_t>(side)]->GetEntity().GetComponent<TableDiceReceiver>()) {
            // The side is captured by value, so each report carries the index of the roller it
            // came from.
            receiver->onReport = [this, side] { OnReport(side); };
        }
    }
    if (tabManager != nullptr) {
        listeners_.emplace_back(tabManager->m_RollTapped, [this] { Throw(0); });
        listeners_.emplace_back(tabManager->m_PassTapped, [this] { Throw(1); });
    }
    if (pauseMenu != nullptr) {
        listeners_.emplace_back(pauseMenu->m_ConcedeClicked, [this] { BackToMenu(); });
    }
    if (ribbon != nullptr) {
        ribbon->SetActive(false);
    }
    StartTask(_ApplyControlsLayout(), "_ApplyControlsLayout");
}

FrameTask QuickGameDirector::_ApplyControlsLayout() {
    // The tabs hide themselves on their first frame; the stored layout goes on after that.
    co_await EndOfFrame();
    if (tabManager != nullptr) {
        tabManager->SetControlsMode(
            ControlsModeFromSettingsIndex(PrefsStore::Default().GetInt(CONTROLS_PREFS_KEY, 0)));
    }
}

void QuickGameDirector::StartQuickGame() {
    if (inGame_ || rig == nullptr || rig->IsMoving()) {
        return;
    }
    // Set before the task starts, so a second tap during the ad or the camera move is turned away.
    inGame_ = true;
    if (mainMenu != nullptr) {
        mainMenu->Hide();
    }
    StartTask(_StartQuickGame(), "_StartQuickGame");
}

FrameTask QuickGameDirector::_StartQuickGame() {
    if (AdsManager::IsReady()) {
        AdsManager::ShowSkippableAd();
    }
    co_await WaitWhile([] { return AdsManager::IsShowing(); });
    bool arrived = false;
    // Listening begins before the move, so an arrival signalled straight away is not missed. The
    // listener and the flag it writes both live in this task's frame.
    ScopedListener arrival(rig->m_DidMoveToGameBoard, [&arrived] { arrived = true; });
    rig->MoveTo(CameraPositionType::GameBoard);
    co_await WaitUntil([&arrived] { return arrived; });
    if (ribbon != nullptr) {
        ribbon->SetActive(true);
    }
    Throw(0);
}

void QuickGameDirector::Throw(int side) {
    const auto s = static_cast<size_t>(side);
    if (!inGame_ || throwingSide_ >= 0 || rollers[s] == nullptr || diceSets[s] == nullptr) {
        return;
    }
    if (tabManager != nullptr) {
        tabManager->HideTabs();
    }
    // The other side's dice leave the table, as a dice player carries them off before its throw.
    ClearTable();
    // Set before the roll, so OnReport would accept even a report raised inside RollDice.
    throwingSide_ = side;
    ++throws_;
    rollers[s]->RollDice(diceSets[s]->dice);
}

void QuickGameDirector::OnReport(int side) {
    if (side != throwingSide_) {
        return;
    }
    throwingSide_ = -1;
    if (inGame_ && tabManager != nullptr) {
        tabManager->ShowTabs();
        tabManager->SetInteractable(TabButtonType::Roll, true);
        tabManager->SetInteractable(TabButtonType::Pass, true);
    }
}

void QuickGameDirector::ClearTable() {
    for (size_t side = 0; side < 2; ++side) {
        if (rollers[side] == nullptr || diceSets[side] == nullptr || rollers[side]->diceGroup == nullptr) {
            continue;
        }
        const DiceGroup& group = *rollers[side]->diceGroup;
        // Stops at the shorter list: six dice with five start positions move five.
        for (size_t i = 0; i < diceSets[side]->dice.size() && i < group.startPositions.size(); ++i) {
            Entity& die = *diceSets[side]->dice[i];
            if (auto* handler = die.GetComponent<DiePhysicsHandler>()) {
                handler->Lock();
                handler->State(DieState::Ready);
            }
            // With the default offsets, a die whose start position has z = 4 goes to z = -26 for
            // side 0 and z = 34 for side 1.
            die.SetPosition(group.startPositions[i]->Position() + offTableOffset[side]);
        }
    }
}

void QuickGameDirector::BackToMenu() {
    if (!inGame_) {
        return;
    }
    // Without this, a start still waiting for the ad or the camera would go on to show the ribbon
    // over the menu.
    StopAllTasks();
    inGame_ = false;
    throwingSide_ = -1;
    if (tabManager != nullptr) {
        tabManager->HideTabs();
    }
    if (ribbon != nullptr) {
        ribbon->SetActive(false);
    }
    ClearTable();
    if (rig != nullptr) {
        rig->MoveToMainMenu();
    }
    if (mainMenu != nullptr) {
        mainMenu->Show();
    }
}

}  // namespace sixdice::game
