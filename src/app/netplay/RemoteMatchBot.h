#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/core/Component.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Entity;
class HeadlessTabs;
class HumanPlayerInterface;

// Plays this client's side through its own HumanPlayerInterface, seeing only what a joining device
// sees: the tabs, the game state client call, the dice poses and their layers. The dice it throws
// are the ones that came back into bounds since its last Roll or Pass and lie on the felt; it taps
// the computer's pick of them, then Roll or Pass once the host has enabled the tab.
class RemoteMatchBot : public Component {
public:
    PlayerType side = PlayerType::Opponent;
    // This device's tabs: what its person would be offered.
    const HeadlessTabs* tabs = nullptr;
    // The table's in-bounds trigger box: dice outside it (on the top rail) are set aside.
    const Entity* playArea = nullptr;
    int actions = 0;

protected:
    void Update() override;

private:
    HumanPlayerInterface* FindOwnHuman() const;
    void TrackThrownDice(bool onTurn);
    bool OnTheFelt(const Entity& die) const;
    // Adds the dice of `dice` that could be ours and free to tap, reading their faces.
    void AddCandidates(const std::vector<Entity*>& dice, bool selectedToo, std::vector<Entity*>& pool) const;
    void TapDice(HumanPlayerInterface& human);
    void ForgetTurn();

    std::map<const Entity*, bool> wasInBounds;
    std::vector<Entity*> thrown;
    std::vector<Entity*> lastTaps;
    // Taps the host took none of in this throw: set aside earlier, or the other side's.
    std::set<const Entity*> refused;
    bool tapped = false;
    bool wantsPass = false;
    bool tabbed = false;
    double tappedAt = 0.0;
};

}  // namespace sixdice
