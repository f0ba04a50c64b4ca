/*
 * Adapts the tab manager and the camera rig to the interfaces the match talks to: tab calls and
 * camera moves pass straight down, while two of the rig's signals are raised again on
 * CameraRigHook's own Signals until Detach.
 */
#include "app/game/GameHooks.h"

#include "table/CameraRigController.h"
#include "ui/controls/TabManager.h"

namespace sixdice::game {

void TabManagerControls::ShowTabs() {
    tabs_.ShowTabs();
}

void TabManagerControls::HideTabs() {
    tabs_.HideTabs();
}

void TabManagerControls::SetInteractable(TabButtonType tabButtonType, bool isEnabled) {
    tabs_.SetInteractable(tabButtonType, isEnabled);
}

CameraRigHook::CameraRigHook(CameraRigController& rig)
    : rig_(rig),
      willMove_(rig.m_WillMove, [this] { m_WillMove.Invoke(); }),
      didMove_(rig.m_DidMoveToGameBoard, [this] { m_DidMoveToGameBoard.Invoke(); }) {}

void CameraRigHook::MoveToGameBoard() {
    rig_.MoveTo(CameraPositionType::GameBoard);
}

void CameraRigHook::Detach() {
    willMove_.Reset();
    didMove_.Reset();
}

void CameraRigHook::MoveToMainMenu() {
    rig_.MoveToMainMenu();
}

}  // namespace sixdice::game
