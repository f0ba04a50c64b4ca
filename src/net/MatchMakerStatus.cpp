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
    if (myMatchMaker != nullptr) {
        const auto show = [this] { ShowStatusImage(true); };
        const auto hide = [this] { ShowStatusImage(false); };
        listeners_.emplace_back(myMatchMaker->m_MatchMakerEnabled, show);
        listeners_.emplace_back(myMatchMaker->m_MatchChanged, show);
        listeners_.emplace_back(myMatchMaker->m_MatchMakerDisabled, hide);
        listeners_.emplace_back(myMatchMaker->m_MatchFull, hide);
        listeners_.emplace_back(myMatchMaker->m_ServerError, hide);
    }
    if (cameraWillMove != nullptr) {
        listeners_.emplace_back(*cameraWillMove, [this] { showActivePlayers = false; });
    }
    if (cameraDidMoveToMainMenu != nullptr) {
        listeners_.emplace_back(*cameraDidMoveToMainMenu, [this] { showActivePlayers = true; });
    }
}

void MatchMakerStatus::Update() {
    if (activePlayersText == nullptr || serverStatus == nullptr) {
        return;
    }
    const int count = serverStatus->serverStatusResponse.activePlayers;
    Entity& label = activePlayersText->GetEntity();
    if (count == 0) {
        label.SetActive(false);
        return;
    }
    label.SetActive(showActivePlayers);
    activePlayersText->text = FormatIndexed(count == 1 ? ACTIVE_PLAYERS_TEXT : ACTIVE_PLAYERS_TEXT_P, count);
}

}  // namespace sixdice
