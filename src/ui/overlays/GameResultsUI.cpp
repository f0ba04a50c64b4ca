/*
 * Shows the victory or defeat sign with its sound and the buttons for the game type. OnShow
 * unpacks the result and picks the win or loss handler, and both end in ShowGameResults. Exit and
 * replay raise their event and then go through OnHide, which lets the overlay queue continue.
 */
#include "ui/overlays/GameResultsUI.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "ui/common/UiSound.h"
#include "ui/events/GameEvent.h"

namespace sixdice {

namespace {
void SetActive(Entity* entity, bool active) {
    if (entity != nullptr) {
        entity->SetActive(active);
    }
}
}  // namespace

void GameResultsUI::Awake() {
    SetActive(screen, false);
}

void GameResultsUI::OnShow(const std::any& data) {
    // Raised before the data is checked, so the hide on the error path also follows a shown
    // signal.
    m_OverlayShown.Invoke();
    // The overlay is reused and ShowGameResults turns on one sign without touching the other, so
    // the last result must be cleared first.
    SetActive(victorySign, false);
    SetActive(defeatSign, false);
    const auto* config = std::any_cast<GameResultsConfig>(&data);
    if (config == nullptr) {
        // Without a result there is nothing to show; stepping aside lets the queue go on.
        Log::Error("GameResultsUI.OnShow needs a GameResultsConfig");
        OnHide();
        return;
    }
    if (config->didWin) {
        DidWinHandler(config->gameType);
    } else {
        DidLoseHandler(config->gameType);
    }
}

void GameResultsUI::DidWinHandler(GameType gameType) {
    ShowGameResults(victorySign, gameType);
    UiSound::PlayOneShot(victorySound, SIGN_SOUND_VOLUME);
}

void GameResultsUI::DidLoseHandler(GameType gameType) {
    ShowGameResults(defeatSign, gameType);
    UiSound::PlayOneShot(defeatSound, SIGN_SOUND_VOLUME);
}

void GameResultsUI::ShowGameResults(Entity* sign, GameType gameType) {
    SetActive(screen, true);
    SetActive(sign, true);
    // Defaults go off first, so a button listed both there and for the game type ends up on.
    for (Entity* button : defaultButtons) {
        SetActive(button, false);
    }
    for (Entity* button : activeButtonsByGameType(gameType)) {
        SetActive(button, true);
    }
}

// The first matching entry wins, and a type without one gets the defaults. The reference points
// into this object's own lists, so don't change them while using it.
const std::vector<Entity*>& GameResultsUI::activeButtonsByGameType(GameType gameType) const {
    for (const GameTypeButtons& entry : gameTypeButtons) {
        if (entry.gameType == gameType) {
            return entry.buttons;
        }
    }
    return defaultButtons;
}

void GameResultsUI::OnHide() {
    // Hidden before telling anyone: the news may already show the next overlay, perhaps this one again.
    SetActive(screen, false);
    m_OverlayHidden.Invoke();
}

void GameResultsUI::ExitClick() {
    if (m_ExitButtonClickGameEvent != nullptr) {
        m_ExitButtonClickGameEvent->Raise();
    }
    OnHide();
}

void GameResultsUI::ReplayClick() {
    if (m_ReplayButtonClickGameEvent != nullptr) {
        m_ReplayButtonClickGameEvent->Raise();
    }
    OnHide();
}

}  // namespace sixdice
