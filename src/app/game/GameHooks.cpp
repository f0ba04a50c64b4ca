#include "app/game/GameHooks.h"

#include "app/game/TabBridge.h"
#include "table/CameraRigController.h"

namespace sixdice::game {

void TabManagerControls::ShowTabs() {
    game::ShowTabs(tabs_);
}

void TabManagerControls::HideTabs() {
    game::HideTabs(tabs_);
}

void TabManagerControls::SetInteractable(TabButtonType tabButtonType, bool isEnabled) {
    SetTabInteractable(tabs_, static_cast<int>(tabButtonType), isEnabled);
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
