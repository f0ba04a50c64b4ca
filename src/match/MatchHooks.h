#pragma once

#include "platform/core/Signal.h"
#include "ui/controls/TabButtonType.h"

namespace sixdice {

class Entity;

// What the match asks of the in-game Roll and Pass tabs. The interface's tab manager implements it;
// the headless scene keeps only their state.
class TabControls {
public:
    virtual ~TabControls() = default;
    virtual void ShowTabs() = 0;
    virtual void HideTabs() = 0;
    virtual void SetInteractable(TabButtonType tabButtonType, bool isEnabled) = 0;

    static inline TabControls* singleton = nullptr;
};

// The main camera rig as the match sees it: a move to the game board or back to the menu, and the
// two Signals a human player's readiness follows.
class GameCameraRig {
public:
    virtual ~GameCameraRig() = default;
    virtual void MoveToGameBoard() = 0;
    virtual void MoveToMainMenu() = 0;

    Signal<> m_WillMove;
    Signal<> m_DidMoveToGameBoard;

    static inline GameCameraRig* main = nullptr;
};

// The person's taps as the interface reports them: a die under the pointer, the two tabs, and the
// pause menu's concede action.
struct HumanInputSignals {
    Signal<Entity*> m_DieClicked;
    Signal<> m_RollTapped;
    Signal<> m_PassTapped;
    Signal<> m_ConcedeClicked;

    static inline HumanInputSignals* main = nullptr;
};

// What the host saw happen in the current game; the simulator prints it.
struct MatchCounters {
    int turns = 0;
    int throws = 0;
    int busts = 0;
    int hotDice = 0;
    int refusedCommands = 0;
};

}  // namespace sixdice
