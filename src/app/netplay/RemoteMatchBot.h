#pragma once

#include <set>
#include <vector>

#include "platform/core/Component.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Entity;
class HeadlessTabs;
class HumanPlayerInterface;
class OwnThrowReader;

// Plays this client's side through its own HumanPlayerInterface, seeing only what a joining device
// sees: the tabs, the game state client call, and its own throw as the reader tells it. Once the dice
// have stopped on its screen it taps the computer's pick of them, then Roll or Pass once the host has
// enabled the tab.
class RemoteMatchBot : public Component {
public:
    PlayerType side = PlayerType::Opponent;
    // This device's tabs: what its person would be offered.
    const HeadlessTabs* tabs = nullptr;
    // This device's view of its own throw, updated before the bot.
    OwnThrowReader* reader = nullptr;
    // The device's Settings → Coach: its person asks the host for the coach once the game is on.
    bool asksForCoach = false;
    int actions = 0;

protected:
    void Update() override;

private:
    HumanPlayerInterface* FindOwnHuman() const;
    void TapDice(HumanPlayerInterface& human, bool retry);
    void ForgetTurn();

    std::vector<Entity*> lastTaps;
    // Dice left out for the rest of this throw: taps the host refused (set aside earlier, or the
    // other side's), and picks it took but would not score.
    std::set<const Entity*> passedOver;
    bool askedForCoach = false;
    bool tapped = false;
    bool wantsPass = false;
    bool tabbed = false;
    double tappedAt = 0.0;
};

}  // namespace sixdice
