#pragma once

#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Entity;
class HeadlessTabs;
class HumanPlayerInterface;

// Plays this client's side through its own HumanPlayerInterface, seeing only what a joining device
// sees: the tabs, the game state client call and the dice poses. The dice it throws are the ones
// that moved while its tabs were hidden; it taps the computer's pick of them, then Roll or Pass
// once the host has enabled the tab.
class RemoteMatchBot : public Component {
public:
    PlayerType side = PlayerType::Opponent;
    // This device's tabs: what its person would be offered.
    const HeadlessTabs* tabs = nullptr;
    int actions = 0;

protected:
    void Update() override;

private:
    HumanPlayerInterface* FindOwnHuman() const;
    std::vector<Entity*> AllDice() const;
    void TrackThrownDice();
    void TapDice(HumanPlayerInterface& human, bool everyDieInPlay);

    std::map<const Entity*, Vec3> lastPositions;
    std::vector<Entity*> thrown;
    bool tapped = false;
    bool wantsPass = false;
    bool tabbed = false;
    double tappedAt = 0.0;
};

}  // namespace sixdice
