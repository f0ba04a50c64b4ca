#pragma once

#include <any>
#include <deque>

#include "platform/core/Component.h"
#include "rules/GameOptions.h"
#include "ui/common/LifetimeToken.h"
#include "ui/overlays/GameOverlay.h"
#include "ui/overlays/GameRewardsUI.h"

namespace sixdice {

class GameEvent;
class GameResultsUI;

// Shows the post-game overlays one at a time, first queued first, with the click blocker behind them
// while any is up. The reward roll arrives before the results, so a won die is seen first. The next
// overlay is shown when OverlayHiddenGameEvent is raised: wire a listener of it to ShowNextOverlay.
class GameOverlayManager : public Component {
public:
    std::deque<OverlayObject> overlayStack;
    bool showingOverlay = false;
    GameRewardsUI* dieDropOverlay = nullptr;
    GameResultsUI* gameResultsUi = nullptr;
    GameEvent* OverlayShownGameEvent = nullptr;
    GameEvent* OverlayHiddenGameEvent = nullptr;

    void AddOverlay(OverlayObject newOverlay);
    void ShowNextOverlay();
    // The game handler's win and loss Signals pass the game's GameOptions as a value of any type.
    void ShowWinScreen(const std::any& _gameOptions);
    void ShowLossScreen(const std::any& _gameOptions);
    void ShowResultUI(GameType gameType, bool didWin);
    void ShowDieWonUI(const DieWonInfo& die);

protected:
    void Start() override;
    void OnDestroy() override { lifetime_.Expire(); }

private:
    static GameOptions OptionsFrom(const std::any& gameOptions);
    void ForwardTo(GameOverlay* overlay);

    LifetimeToken lifetime_;
};

}  // namespace sixdice
