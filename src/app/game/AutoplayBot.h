#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace sixdice {
class Entity;
}

namespace sixdice::game {

class GameWorld;

// Plays the game the way a person would, through pointer events on the real input path: a hop of
// a menu die, the Quick Game button, skipping an advertisement once it may, and the Roll and Pass
// tabs in turn. One step per frame, before the frame's tick.
class AutoplayBot {
public:
    explicit AutoplayBot(GameWorld& world) : world_(world) {}

    void Step();
    int Taps() const { return taps_; }

private:
    void Tap(Vec2 position);
    bool TapElement(const Entity& element);

    GameWorld& world_;
    std::optional<Vec2> pendingUp_;
    double nextActionTime_ = 1.0;
    bool hopped_ = false;
    int taps_ = 0;
    int tabTaps_ = 0;
};

}  // namespace sixdice::game
