#pragma once

#include "match/MatchHooks.h"
#include "platform/core/Signal.h"

namespace sixdice {

class CameraRigController;
class TabManager;

namespace game {

// The match's view of the in-game tabs, over the interface's tab manager.
class TabManagerControls final : public TabControls {
public:
    explicit TabManagerControls(TabManager& tabs) : tabs_(tabs) {}
    void ShowTabs() override;
    void HideTabs() override;
    void SetInteractable(TabButtonType tabButtonType, bool isEnabled) override;

private:
    TabManager& tabs_;
};

// The match's view of the camera rig: its moves and the two Signals a human player's readiness follows.
class CameraRigHook final : public GameCameraRig {
public:
    explicit CameraRigHook(CameraRigController& rig);
    void MoveToGameBoard() override;
    void MoveToMainMenu() override;
    // Stops forwarding: the rig goes with its scene, while players' subscriptions to this hook's
    // Signals end only as the scene's entities are freed, so the hook itself must outlive the scene.
    void Detach();

private:
    CameraRigController& rig_;
    ScopedListener willMove_;
    ScopedListener didMove_;
};

}  // namespace game
}  // namespace sixdice
