#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Entity;
class HeadlessTabs;
class HumanPlayerInterface;

// Plays this client's side through its own HumanPlayerInterface, seeing only what a joining device
// sees: the tabs, the game state client call, the dice poses and their layers. The dice it throws
// are the ones that landed on the felt from off it since its last Roll or Pass; once they have
// stopped on its screen it taps the computer's pick of them, then Roll or Pass once the host has
// enabled the tab.
class RemoteMatchBot : public Component {
public:
    PlayerType side = PlayerType::Opponent;
    // This device's tabs: what its person would be offered.
    const HeadlessTabs* tabs = nullptr;
    // The table's in-bounds trigger box: dice outside it (on the top rail) are set aside.
    const Entity* playArea = nullptr;
    // The device's Settings → Coach: its person asks the host for the coach once the game is on.
    bool asksForCoach = false;
    int actions = 0;

protected:
    void Update() override;

private:
    HumanPlayerInterface* FindOwnHuman() const;
    void TrackThrownDice(bool onTurn);
    bool OnTheFelt(const Entity& die) const;
    // Adds the dice of `dice` that could be ours and free to tap, reading their faces.
    void AddCandidates(const std::vector<Entity*>& dice, bool selectedToo, std::vector<Entity*>& pool) const;
    void TapDice(HumanPlayerInterface& human, bool retry);
    void ForgetTurn();

    std::set<const Entity*> seenOffTheFelt;
    std::vector<Entity*> thrown;
    std::vector<Entity*> lastTaps;
    // Dice left out for the rest of this throw: taps the host refused (set aside earlier, or the
    // other side's), and picks it took but would not score.
    std::set<const Entity*> passedOver;
    std::map<const Entity*, std::pair<Vec3, Quat>> lastPoses;
    double lastMotionAt = 0.0;
    bool askedForCoach = false;
    bool tapped = false;
    bool wantsPass = false;
    bool tabbed = false;
    double tappedAt = 0.0;
};

}  // namespace sixdice
