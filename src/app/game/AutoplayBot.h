#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice {
class Entity;
}

namespace sixdice::game {

class GameWorld;

// Plays the game the way a person would, through pointer events on the real input path: a hop of a
// menu die, the Quick Game button, skipping an advertisement once it may, then on each of its turns
// the dice the computer's rules pick and Roll or Pass, and the buttons of the post-game overlays.
// One step per frame, before the frame's tick.
class AutoplayBot {
public:
    explicit AutoplayBot(GameWorld& world) : world_(world) {}

    void Step();
    int Taps() const { return taps_; }

private:
    void Tap(Vec2 position);
    bool TapElement(const Entity& element);
    bool PlayTurn();

    GameWorld& world_;
    std::optional<Vec2> pendingUp_;
    double nextActionTime_ = 1.0;
    bool hopped_ = false;
    int taps_ = 0;
    int decidedThrow_ = -1;
    std::deque<Entity*> diceToTap_;
    std::vector<Entity*> chosen_;
    int retries_ = 0;
    float topOffset_ = 0.7f;  // a little under half a die: on the top face, inside its edge
    bool wantsPass_ = false;
};

}  // namespace sixdice::game
