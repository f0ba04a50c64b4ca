#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "rules/GameOptions.h"
#include "ui/common/LifetimeToken.h"

namespace sixdice {

class CameraRigController;
class CanvasShowable;
class GameCreator;
class GameOverlayManager;
class PauseMenuController;
class TabManager;
struct UiChannels;

namespace ui2d {
class TextLabel;
}

namespace game {

class TurnSigns;

// The authored wiring between the menus and a game: Quick Game hides the menu and asks game creation
// for a game; a started game's win and loss reach the results overlay; exit and replay close or
// restart it; the camera's arrival back at the menu brings the menu back.
class GameFlow : public Component {
public:
    GameCreator* creator = nullptr;
    CameraRigController* rig = nullptr;
    TabManager* tabManager = nullptr;
    CanvasShowable* mainMenu = nullptr;
    Entity* ribbon = nullptr;
    GameOverlayManager* overlays = nullptr;
    PauseMenuController* pauseMenu = nullptr;
    UiChannels* channels = nullptr;
    TurnSigns* turnSigns = nullptr;
    // The results' two signs, worded for each game's end.
    ui2d::TextLabel* victoryHeadline = nullptr;
    ui2d::TextLabel* victoryLine = nullptr;
    ui2d::TextLabel* defeatHeadline = nullptr;
    ui2d::TextLabel* defeatLine = nullptr;
    ui2d::TextLabel* finalScore = nullptr;

    void StartQuickGame();
    void StartSplitScreenGame();
    void ExitGame();
    void ReplayGame();
    // From Quick Game until the camera is back at the menu.
    bool InGame() const { return inGame_; }
    int GamesStarted() const { return gamesStarted_; }
    // Games played to a winner: not given up, not lost with the connection.
    int GamesFinished() const { return gamesFinished_; }

protected:
    void Start() override;
    // The signals listened to belong to components that may go first when the scene closes.
    void OnDestroy() override;

private:
    void GameDidStart(const GameOptions& options);
    void GameDidEnd(const GameOptions& options, bool localWon);
    bool LeaveTheMenu();

    bool inGame_ = false;
    int gamesStarted_ = 0;
    int gamesFinished_ = 0;
    std::vector<ScopedListener> listeners_;
    // Guards the listeners on the current game's handler. They stay on its Signals: a client's game
    // goes with its connection, before this hears of it, so they must never be removed from there.
    std::unique_ptr<LifetimeToken> game_;
};

}  // namespace game
}  // namespace sixdice
