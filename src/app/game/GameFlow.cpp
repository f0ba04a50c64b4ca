#include "app/game/GameFlow.h"

#include <any>

#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "table/CameraRigController.h"
#include "ui/controls/TabManager.h"
#include "ui/events/GameEventListener.h"
#include "ui/events/UiChannels.h"
#include "ui/overlays/GameOverlayManager.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

void GameFlow::Start() {
    if (creator != nullptr) {
        listeners_.emplace_back(creator->m_GameDidStart,
                                [this](const GameOptions& options) { GameDidStart(options); });
    }
    if (rig != nullptr) {
        listeners_.emplace_back(rig->m_DidMoveToGameBoard, [this] {
            if (ribbon != nullptr) {
                ribbon->SetActive(true);
            }
        });
        listeners_.emplace_back(rig->m_WillMove, [this] {
            if (ribbon != nullptr) {
                ribbon->SetActive(false);
            }
        });
        listeners_.emplace_back(rig->m_DidMoveToMainMenu, [this] {
            inGame_ = false;
            if (mainMenu != nullptr) {
                mainMenu->Show();
            }
        });
    }
    if (pauseMenu != nullptr) {
        listeners_.emplace_back(pauseMenu->m_RestartClicked, [this] { ReplayGame(); });
    }
    if (channels != nullptr) {
        auto& exit = GetEntity().AddComponent<GameEventListener>(&channels->exitButtonClick);
        exit.Response.AddListener([this](const std::any&) { ExitGame(); });
        auto& replay = GetEntity().AddComponent<GameEventListener>(&channels->replayButtonClick);
        replay.Response.AddListener([this](const std::any&) { ReplayGame(); });
    }
    if (ribbon != nullptr) {
        ribbon->SetActive(false);
    }
}

void GameFlow::OnDestroy() {
    game_.reset();
    listeners_.clear();
}

bool GameFlow::LeaveTheMenu() {
    if (inGame_ || creator == nullptr || (rig != nullptr && rig->IsMoving())) {
        return false;
    }
    inGame_ = true;
    if (mainMenu != nullptr) {
        mainMenu->Hide();
    }
    return true;
}

void GameFlow::StartQuickGame() {
    if (LeaveTheMenu()) {
        creator->StartQuickGame();
    }
}

void GameFlow::StartSplitScreenGame() {
    if (LeaveTheMenu()) {
        creator->StartSplitScreenGame();
    }
}

void GameFlow::GameDidEnd() {
    const GameHandler* handler = GameHandler::singleton;
    if (handler != nullptr && !handler->playerForfeited && !handler->gameDisconnected) {
        ++gamesFinished_;
    }
}

void GameFlow::GameDidStart(const GameOptions& options) {
    ++gamesStarted_;
    inGame_ = true;
    if (pauseMenu != nullptr) {
        pauseMenu->GameDidStartHandler(options);
    }
    game_ = std::make_unique<LifetimeToken>();
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || overlays == nullptr) {
        return;
    }
    GameOverlayManager* manager = overlays;
    handler->m_DidWinGame.AddListener(game_->Guard([this, manager](const GameOptions& o) {
        GameDidEnd();
        manager->ShowWinScreen(std::any(o));
    }));
    handler->m_DidLoseGame.AddListener(game_->Guard([this, manager](const GameOptions& o) {
        GameDidEnd();
        manager->ShowLossScreen(std::any(o));
    }));
}

void GameFlow::ExitGame() {
    game_.reset();
    if (GameHandler* handler = GameHandler::singleton) {
        handler->PlayerClosedGame();
    } else if (rig != nullptr) {
        rig->MoveToMainMenu();
    }
}

void GameFlow::ReplayGame() {
    game_.reset();
    if (GameHandler* handler = GameHandler::singleton) {
        handler->PlayerRestartedGame();
    }
}

}  // namespace sixdice::game
