/*
 * Moves the player between the main menu and a game, and words and opens the results when a game
 * ends. Leaving the menu hides it and asks the creator for a game; the creator's start signal then
 * puts the bust, score, win and loss listeners on that game's objects. Those listeners share one
 * token, which is dropped before an exit, a replay or destruction, so a game being closed cannot
 * open the results. The menu comes back from here when the camera rig reports that it has arrived
 * there.
 */
#include "app/game/GameFlow.h"

#include <any>

#include "app/game/ResultsWording.h"
#include "app/game/TurnSigns.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/PlayerAgentHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/TextLabel.h"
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
        // The ribbon belongs to a camera at rest over the board: arrival there shows it and the
        // start of a move hides it.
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
            // Cleared on arrival and not when the move begins, so menu buttons that ask InGame
            // stay dead while the camera slides home.
            inGame_ = false;
            if (mainMenu != nullptr) {
                mainMenu->Show();
            }
        });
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

// Claims the menu for one game. inGame_ is set before the creator is asked, so a second press is
// refused at once, and the null test here lets the callers use creator unchecked.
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

namespace {
// Only the host hears of a concession itself; every device has the final points, and a game won
// below the winning score was given up.
bool EndedByConcession(const GameHandler& handler, bool localWon) {
    const GameStateStruct& state = handler.gameStateStruct;
    // Turns the local result into a side: an Opponent device (false) that lost (false) gives true,
    // so the player's points are the winner's.
    const bool playerWon = (handler.gamePlayerType == PlayerType::Player) == localWon;
    const PlayerPointsStruct& winner = playerWon ? state.playerPoints : state.opponentPoints;
    // With a winning score of 10,000, a winner on 7,500 means a concession, while exactly 10,000
    // is a played win.
    return winner.bankedPoints < state.gameOptions.winningScore;
}
}  // namespace

void GameFlow::GameDidEnd(const GameOptions& options, bool localWon) {
    const GameHandler* handler = GameHandler::singleton;
    const bool conceded =
        handler != nullptr && (handler->playerForfeited || EndedByConcession(*handler, localWon));
    if (handler != nullptr && !conceded && !handler->gameDisconnected) {
        ++gamesFinished_;
    }
    const ResultsWording wording = ResultsWording::For(options.gameType, localWon, conceded);
    // The wording chooses the sign, not localWon; the overlay below follows the same flag, so the
    // text lands on the screen that opens.
    ui2d::TextLabel* headline = wording.victorySign ? victoryHeadline : defeatHeadline;
    ui2d::TextLabel* line = wording.victorySign ? victoryLine : defeatLine;
    if (headline != nullptr && line != nullptr) {
        headline->text = wording.headline;
        line->text = wording.line;
    }
    if (finalScore != nullptr && handler != nullptr) {
        const GameStateStruct& state = handler->gameStateStruct;
        finalScore->text =
            ResultsWording::FinalScore(options.gameType, handler->gamePlayerType,
                                       state.playerPoints.bankedPoints, state.opponentPoints.bankedPoints);
        Log::Info("Results: " + wording.headline + "; " + finalScore->text);
    }
    if (overlays != nullptr) {
        if (wording.victorySign) {
            overlays->ShowWinScreen(std::any(options));
        } else {
            overlays->ShowLossScreen(std::any(options));
        }
    }
}

void GameFlow::GameDidStart(const GameOptions& options) {
    ++gamesStarted_;
    // Set here too, because a game started from another page does not pass through LeaveTheMenu.
    inGame_ = true;
    if (pauseMenu != nullptr) {
        pauseMenu->GameDidStartHandler(options);
    }
    // A new token silences the previous game's listeners before this game's are added.
    game_ = std::make_unique<LifetimeToken>();
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || overlays == nullptr) {
        return;
    }
    auto* agents = GetScene().FindComponent<PlayerAgentHandler>();
    if (agents != nullptr && turnSigns != nullptr) {
        TurnSigns* signs = turnSigns;
        agents->m_DidBust.AddListener(game_->Guard([signs](PlayerType side) { signs->ShowBust(side); }));
        agents->m_WillChoose.AddListener(
            game_->Guard([signs](PlayerType side) { signs->ThrowScored(side); }));
    }
    handler->m_DidWinGame.AddListener(game_->Guard([this](const GameOptions& o) { GameDidEnd(o, true); }));
    handler->m_DidLoseGame.AddListener(game_->Guard([this](const GameOptions& o) { GameDidEnd(o, false); }));
}

// The token goes first, so a result signalled while the handler closes the game is not shown. With
// no handler left, the camera still has to be sent home.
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
