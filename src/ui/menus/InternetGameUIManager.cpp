/*
 * Keeps the internet tab in step with the match-maker, the token count and the rewarded video.
 * Start subscribes to the events of those objects, and the listeners translate them into a status
 * text and into which buttons are visible or usable. Button clicks mostly just ask the match-maker
 * to start or stop; the display then follows from the events it raises. ResetInternetUI is the
 * common resting state, and since it overwrites the status, a message that should stay has to be
 * set after it. _CheckAdReady runs as a task that offers the video once one is available.
 */
#include "ui/menus/InternetGameUIManager.h"

#include <cmath>

#include "net/EnvironmentSO.h"
#include "net/MyMatchMaker.h"
#include "net/RelayMatchService.h"
#include "platform/core/Entity.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/AdsManager.h"
#include "progression/TokenManager.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

namespace {

// Changes whether the button can be pressed and leaves it visible; Activate below shows or hides
// it altogether. Play and Cancel swap by Activate, the video button is switched by Enable.
void Enable(const widgets::ButtonParts& button, bool enabled) {
    if (button.button != nullptr) {
        button.button->SetInteractable(enabled);
    }
}

void Activate(const widgets::ButtonParts& button, bool active) {
    if (button.entity != nullptr) {
        button.entity->SetActive(active);
    }
}

}  // namespace

void InternetGameUIManager::Start() {
    if (multiplayerPageTabManager != nullptr) {
        multiplayerPageTabManager->m_NetworkModeOnSelect.AddListener(
            lifetime_.Guard([this](NetworkMode mode) { HandleNetworkModeSelect(mode); }));
        multiplayerPageTabManager->m_PageClose.AddListener(lifetime_.Guard([this] { HandlePageClose(); }));
    }
    if (canvasPage != nullptr) {
        // Looks for a video again on each showing, because _CheckAdReady gives up when it finds
        // the page hidden.
        canvasPage->m_OnShow.AddListener(lifetime_.Guard([this] { CheckAdReady(); }));
    }
    if (myMatchMaker != nullptr) {
        myMatchMaker->m_MatchMakerEnabled.AddListener(lifetime_.Guard([this] {
            SetStatus(SEARCHING_FOR_GAME);
            // Play and Cancel trade places for the length of the search. The video button is
            // blocked meanwhile, and _CheckAdReady does not enable it while the match-maker is on.
            Activate(playGameButton, false);
            Activate(cancelButton, true);
            Enable(watchAdButton, false);
        }));
        myMatchMaker->m_MatchMakerDisabled.AddListener(lifetime_.Guard([this] { ResetInternetUI(); }));
        myMatchMaker->m_MatchFull.AddListener(lifetime_.Guard([this] { SetStatus(HOSTING_GAME); }));
        // A partner who left the found match leaves this player searching again, and the tab says so.
        myMatchMaker->m_MatchUpdated.AddListener(lifetime_.Guard([this] {
            // All three conditions matter: updates can arrive after the search was switched off,
            // once setup has begun, or while the match is full, and in those cases the searching
            // text would be wrong.
            if (myMatchMaker->isMatchMakerEnabled && !myMatchMaker->SetupStarted() &&
                !myMatchMaker->potentialMatch.MatchFull()) {
                SetStatus(SEARCHING_FOR_GAME);
            }
        }));
        myMatchMaker->m_MatchStarted.AddListener(lifetime_.Guard([this] {
            SetStatus(JOINTING_MATCH);
            if (canvasPage != nullptr) {
                canvasPage->Hide();
            }
            // The found page is separate from the multiplayer page, so both are hidden to clear
            // the way for the game.
            if (lookingForGamePage != nullptr && lookingForGamePage->IsShowing()) {
                lookingForGamePage->Hide();
            }
        }));
        myMatchMaker->m_ServerError.AddListener(lifetime_.Guard([this] {
            // The reset comes first because it rewrites the status and brings Play back; the error
            // text and, during a search, the Cancel button are then put on top of it.
            ResetInternetUI();
            SetStatus(CANNOT_CONNECT);
            // The search goes on behind the message: it can still be cancelled.
            if (myMatchMaker->isMatchMakerEnabled) {
                Activate(playGameButton, false);
                Activate(cancelButton, true);
            }
        }));
        myMatchMaker->m_ServerRecovered.AddListener(lifetime_.Guard([this] {
            // Without a running search the resting status is left alone.
            if (myMatchMaker->isMatchMakerEnabled) {
                SetStatus(SEARCHING_FOR_GAME);
            }
        }));
        myMatchMaker->m_MatchFailed.AddListener(lifetime_.Guard([this](const std::string& text) {
            ResetInternetUI();
            SetStatus(text);
            // The page may have been hidden when the match started, and the failure text is on it,
            // so it is brought back.
            if (canvasPage != nullptr && !canvasPage->IsShowing()) {
                canvasPage->Show();
            }
        }));
    }
    if (tokenManager != nullptr) {
        tokenManager->m_TokenCountChange.AddListener(
            lifetime_.Guard([this](float count) { HandleTokenChange(count); }));
    }
    if (devEnv != nullptr && environmentStore != nullptr && environmentStore->environment != nullptr) {
        devEnv->text = environmentStore->environment->Root();
    }
    // Sets the first display after the subscriptions are in place, so the tab does not depend on
    // an event to look right.
    ResetInternetUI();
}

int InternetGameUIManager::TokenCount() const {
    // Without a token manager the count is zero, which disables Play and shows the message about
    // having none left.
    return tokenManager != nullptr ? tokenManager->currentTokenCount : 0;
}

bool InternetGameUIManager::RewardedAdReady() const {
    return rewardedAdReady ? rewardedAdReady() : AdsManager::IsReady(AdsManager::REWARDED_PLACEMENT_ID);
}

void InternetGameUIManager::SetStatus(const std::string& text) {
    if (statusText != nullptr) {
        statusText->text = text;
    }
}

// Leaves the buttons untouched: they change when the match-maker reports that it is enabled.
void InternetGameUIManager::HandlePlayButtonClick() {
    // A game costs a token: without one there is no search, and the tab says how to get one.
    if (TokenCount() <= 0) {
        SetStatus(NO_TOKENS);
        return;
    }
    if (myMatchMaker != nullptr) {
        myMatchMaker->EnableMatchMaker();
    }
}

void InternetGameUIManager::HandleCancelButtonClick() {
    if (myMatchMaker != nullptr) {
        myMatchMaker->DisableMatchMaker();
    }
}

void InternetGameUIManager::WatchAdClick() {
    AdsManager::ShowRewardedAd();
}

void InternetGameUIManager::HandleNetworkModeSelect(NetworkMode mode) {
    // Choosing the internet tab itself must not stop a search; moving to another mode does.
    if (mode == NetworkMode::Internet) {
        return;
    }
    if (myMatchMaker != nullptr && myMatchMaker->isMatchMakerEnabled) {
        myMatchMaker->DisableMatchMaker();
    }
    if (mode == NetworkMode::SplitScreen) {
        SetStatus("");
    }
}

void InternetGameUIManager::HandlePageClose() {
    // A search behind the menu would pop its found page up over whatever comes next.
    if (myMatchMaker != nullptr && myMatchMaker->isMatchMakerEnabled) {
        myMatchMaker->CancelMatch();
    }
}

void InternetGameUIManager::HandleMatchesListed(const std::vector<MatchInfoSnapshot>& matchList) {
    Log::Info("HandleMatchesListed. Count: " + std::to_string(matchList.size()));
    SetStatus(FormatIndexed(X_MATCHES_FOUND, matchList.size()));
}

void InternetGameUIManager::HandleTokenChange(float count) {
    if (tokenCounter != nullptr) {
        // Whole counts are printed without decimals: 3 gives "3", while 2.5 would give "2.500000",
        // the fixed six decimals of std::to_string.
        const bool whole = std::floor(count) == count;
        tokenCounter->text = FormatIndexed(
            TOKEN_COUNT, whole ? std::to_string(static_cast<long long>(count)) : std::to_string(count));
    }
    // A changed count can cross zero, and that decides whether Play can be pressed and whether the
    // no-tokens message shows.
    ResetInternetUI();
}

void InternetGameUIManager::ResetInternetUI() {
    if (tokenCounter != nullptr && tokenManager != nullptr) {
        tokenCounter->text = FormatIndexed(TOKEN_COUNT, tokenManager->currentTokenCount);
    }
    SetStatus(TokenCount() > 0 ? "" : NO_TOKENS);
    Activate(playGameButton, true);
    Activate(cancelButton, false);
    Enable(playGameButton, TokenCount() > 0);
    // The video button starts out blocked and becomes usable when _CheckAdReady finds a video
    // ready.
    Enable(watchAdButton, false);
    // A panel in an inactive hierarchy starts no check; without a panel assigned, the tab counts
    // as shown.
    if (panel == nullptr || panel->ActiveInHierarchy()) {
        StartTask(_CheckAdReady(), "_CheckAdReady");
    }
}

void InternetGameUIManager::CheckAdReady() {
    Log::Info("CheckAdReady");
    StartTask(_CheckAdReady(), "_CheckAdReady");
}

// Checks about once a second until one of three things ends it: the player has reached
// allowRewardAdMax tokens, the page is hidden, or the button was enabled. A running search does
// not end it, so the offer can return after a cancelled search without a new check.
FrameTask InternetGameUIManager::_CheckAdReady() {
    while (true) {
        if (TokenCount() >= TokenManager::allowRewardAdMax) {
            co_await NextFrame();
            co_return;
        }
        // A missing page counts as showing, so the check also works when the manager is used
        // without one.
        const bool pageShowing = canvasPage == nullptr || canvasPage->IsShowing();
        const bool searching = myMatchMaker != nullptr && myMatchMaker->isMatchMakerEnabled;
        if (pageShowing && !searching && RewardedAdReady()) {
            Enable(watchAdButton, true);
            co_return;
        }
        if (!pageShowing) {
            co_return;
        }
        co_await WaitForSecondsRealtime(1.0);
    }
}

}  // namespace sixdice
