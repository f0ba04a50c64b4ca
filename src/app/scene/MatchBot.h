#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "rules/AIDifficulty.h"
#include "rules/PlayerType.h"

namespace sixdice {

class HumanPlayerInterface;

// Plays one human side through that side's HumanPlayerInterface, as taps would: after each of its
// throws it taps the dice the computer of its difficulty picks, then Roll or Pass. With a mistake rate it
// sometimes repeats its last tap, which the host must refuse. Runs on the host.
class MatchBot : public Component {
public:
    PlayerType side = PlayerType::Player;
    AIDifficulty difficulty = AIDifficulty::Basic;
    float mistakeRate = 0.0f;
    int actions = 0;

protected:
    void Update() override;

private:
    HumanPlayerInterface* FindHuman() const;

    int lastThrowActedOn = -1;
};

}  // namespace sixdice
