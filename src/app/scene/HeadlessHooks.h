#pragma once

#include "match/MatchHooks.h"

namespace sixdice {

// The tabs' state without any drawing: what a person would see offered.
class HeadlessTabs final : public TabControls {
public:
    bool shown = false;
    bool rollEnabled = false;
    bool passEnabled = false;

    void ShowTabs() override { shown = true; }
    void HideTabs() override {
        shown = false;
        rollEnabled = false;
        passEnabled = false;
    }
    void SetInteractable(TabButtonType tabButtonType, bool isEnabled) override {
        (tabButtonType == TabButtonType::Roll ? rollEnabled : passEnabled) = isEnabled;
    }
};

// Stands in for the camera rig where nothing is drawn: every move arrives the moment it starts.
class InstantCameraRig final : public GameCameraRig {
public:
    bool atGameBoard = false;

    void MoveToGameBoard() override {
        m_WillMove.Invoke();
        atGameBoard = true;
        m_DidMoveToGameBoard.Invoke();
    }
    void MoveToMainMenu() override {
        m_WillMove.Invoke();
        atGameBoard = false;
    }
};

}  // namespace sixdice
