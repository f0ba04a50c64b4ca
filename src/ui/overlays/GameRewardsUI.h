#pragma once

#include <any>
#include <functional>
#include <string>

#include "platform/core/Signal.h"
#include "ui/overlays/GameOverlay.h"

namespace sixdice {

class Entity;

namespace ui2d {
class TextLabel;
}

// What the die-won overlay is told about a won collectible die: the name it shows, and the die
// itself for whoever gives the display entity its mesh and material.
struct DieWonInfo {
    std::string name;
    std::any die;
};

// The die-won overlay: the new die turning on show with its name, and a close button.
class GameRewardsUI : public GameOverlay {
public:
    using DieLooks = std::function<void(Entity& dieEntity, const DieWonInfo& die)>;

    Entity* gameRewardUI = nullptr;
    Entity* dieEntity = nullptr;
    ui2d::TextLabel* dieNameText = nullptr;
    Signal<> m_DidShowRewardUi;
    // Gives dieEntity the won die's mesh and material; the dice looks live outside the interface.
    DieLooks applyDieLooks;

    using GameOverlay::OnShow;
    // Expects a DieWonInfo; anything else is logged and the overlay steps aside.
    void OnShow(const std::any& data) override;
    void DieWon(const std::any& _die);
    void ShowRewardUI(const DieWonInfo& die);
    void CloseRewardUI();

protected:
    void Awake() override;
};

}  // namespace sixdice
