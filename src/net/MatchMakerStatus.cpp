/*
 * Shows whether a match search is running and how many players are active. The search image
 * follows the match-maker's Signals, whereas the count is polled from ServerStatus in Update. The
 * camera Signals only flip showActivePlayers, which Update applies on its next run.
 */
#include "net/MatchMakerStatus.h"

#include "net/MyMatchMaker.h"
#include "net/ServerStatus.h"
#include "platform/core/Entity.h"
#include "platform/core/Format.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void MatchMakerStatus::ShowStatusImage(bool show) {
    if (statusImage != nullptr) {
        statusImage->SetActive(show);
    }
}

void MatchMakerStatus::Start() {
    ShowStatusImage(false);
    // Wraps an action so that it does nothing once this component is destroyed. The flag is
    // captured by value and tested before the action, which uses this.
    const auto guarded = [alive = alive_](std::function<void()> action) {
        return [alive, action = std::move(action)] {
            if (*alive) {
                action();
            }
        };
    };
    if (myMatchMaker != nullptr) {
        const auto show = guarded([this] { ShowStatusImage(true); });
        const auto hide = guarded([this] { ShowStatusImage(false); });
        myMatchMaker->m_MatchMakerEnabled.AddListener(show);
        myMatchMaker->m_MatchChanged.AddListener(show);
        myMatchMaker->m_MatchMakerDisabled.AddListener(hide);
        myMatchMaker->m_MatchFull.AddListener(hide);
        myMatchMaker->m_ServerError.AddListener(hide);
    }
    if (cameraWillMove != nullptr) {
        cameraWillMove->AddListener(guarded([this] { showActivePlayers = false; }));
    }
    if (cameraDidMoveToMainMenu != nullptr) {
        cameraDidMoveToMainMenu->AddListener(guarded([this] { showActivePlayers = true; }));
    }
}

void MatchMakerStatus::Update() {
    if (activePlayersText == nullptr || serverStatus == nullptr) {
        return;
    }
    const int count = serverStatus->serverStatusResponse.activePlayers;
    Entity& label = activePlayersText->GetEntity();
    // A count of zero hides the label whatever showActivePlayers says. Otherwise the wording
    // follows the number: 1 gives "1 Active Player", 5 gives "5 Active Players".
    if (count == 0) {
        label.SetActive(false);
        return;
    }
    label.SetActive(showActivePlayers);
    activePlayersText->text = FormatIndexed(count == 1 ? ACTIVE_PLAYERS_TEXT : ACTIVE_PLAYERS_TEXT_P, count);
}

}  // namespace sixdice
