/*
 * Turns game results and won dice into queue entries and shows them in turn. The signals of both
 * overlays are passed on as shared game events, and the hidden one is what should lead back to
 * ShowNextOverlay. showingOverlay also tells whether the click blocker is up.
 */
#include "ui/overlays/GameOverlayManager.h"

#include <utility>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "ui/events/GameEvent.h"
#include "ui/overlays/GameResultsUI.h"
#include "ui/pages/ClickBlockController.h"

namespace sixdice {

void GameOverlayManager::Start() {
    ForwardTo(gameResultsUi);
    ForwardTo(dieDropOverlay);
}

void GameOverlayManager::ForwardTo(GameOverlay* overlay) {
    if (overlay == nullptr) {
        return;
    }
    overlay->m_OverlayShown.AddListener(lifetime_.Guard([this] {
        if (OverlayShownGameEvent != nullptr) {
            OverlayShownGameEvent->Raise();
        }
    }));
    overlay->m_OverlayHidden.AddListener(lifetime_.Guard([this] {
        if (OverlayHiddenGameEvent != nullptr) {
            OverlayHiddenGameEvent->Raise();
        }
    }));
}

void GameOverlayManager::AddOverlay(OverlayObject newOverlay) {
    overlayStack.push_back(std::move(newOverlay));
    if (!showingOverlay) {
        ShowNextOverlay();
    }
}

void GameOverlayManager::ShowNextOverlay() {
    // With two entries queued, the first show raises the blocker, the second leaves it up, and the
    // call after that finds the queue empty and lowers it.
    if (showingOverlay && overlayStack.empty()) {
        ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::HIDE_OVERLAY);
        showingOverlay = false;
        return;
    }
    if (!showingOverlay && !overlayStack.empty()) {
        ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::SHOW_OVERLAY);
        showingOverlay = true;
    }
    if (!overlayStack.empty()) {
        // Taken off the queue before OnShow, because an overlay may hide itself at once and
        // re-enter this method; an entry still at the front would be shown again.
        OverlayObject next = std::move(overlayStack.front());
        overlayStack.pop_front();
        if (next.gameOverlay == nullptr) {
            Log::Error("GameOverlayManager was given an overlay entry without an overlay");
            // showingOverlay is already true here, so if the bad entry was the last one this call
            // lowers the blocker.
            ShowNextOverlay();
            return;
        }
        next.gameOverlay->OnShow(next.data);
    }
}

GameOptions GameOverlayManager::OptionsFrom(const std::any& gameOptions) {
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing.
    if (const auto* options = std::any_cast<GameOptions>(&gameOptions)) {
        return *options;
    }
    // The player must still be able to leave the finished game, so the results still show.
    Log::Error("GameOverlayManager expected the game's GameOptions; showing the results of a quick game");
    return GameOptions::QuickGame();
}

void GameOverlayManager::ShowWinScreen(const std::any& _gameOptions) {
    ShowResultUI(OptionsFrom(_gameOptions).gameType, true);
}

void GameOverlayManager::ShowLossScreen(const std::any& _gameOptions) {
    ShowResultUI(OptionsFrom(_gameOptions).gameType, false);
}

void GameOverlayManager::ShowResultUI(GameType gameType, bool didWin) {
    // A null gameResultsUi is still queued; ShowNextOverlay logs it and moves on.
    AddOverlay(OverlayObject(gameResultsUi, GameResultsConfig(gameType, didWin)));
}

void GameOverlayManager::ShowDieWonUI(const DieWonInfo& die) {
    AddOverlay(OverlayObject(dieDropOverlay, die));
}

}  // namespace sixdice
