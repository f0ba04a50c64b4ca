/*
 * Shows a won die by its looks and name until the player closes it. OnShow passes the data to
 * DieWon, which checks its type before ShowRewardUI fills the display; CloseRewardUI ends the turn
 * through OnHide.
 */
#include "ui/overlays/GameRewardsUI.h"

#include "platform/core/Entity.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void GameRewardsUI::Awake() {
    if (gameRewardUI != nullptr) {
        gameRewardUI->SetActive(false);
    }
}

void GameRewardsUI::OnShow(const std::any& data) {
    m_OverlayShown.Invoke();
    DieWon(data);
}

void GameRewardsUI::DieWon(const std::any& _die) {
    const auto* die = std::any_cast<DieWonInfo>(&_die);
    if (die == nullptr) {
        Log::Error("GameRewardsUI.DieWon needs a DieWonInfo");
        OnHide();
        return;
    }
    ShowRewardUI(*die);
}

void GameRewardsUI::ShowRewardUI(const DieWonInfo& die) {
    // The looks and the name are set before gameRewardUI goes active, so it does not appear with
    // the previous die.
    if (dieEntity != nullptr && applyDieLooks) {
        applyDieLooks(*dieEntity, die);
    }
    if (dieNameText != nullptr) {
        dieNameText->text = die.name;
    }
    if (gameRewardUI != nullptr) {
        gameRewardUI->SetActive(true);
    }
    m_DidShowRewardUi.Invoke();
    Log::Info(FormatIndexed("Die Won: {0}", die.name));
}

void GameRewardsUI::CloseRewardUI() {
    // Hidden first, since OnHide may lead straight to the next overlay.
    if (gameRewardUI != nullptr) {
        gameRewardUI->SetActive(false);
    }
    OnHide();
}

}  // namespace sixdice
