#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui2d/PointerEvent.h"

namespace sixdice {
class Entity;
}

namespace sixdice::game {

class GameWorld;

// Plays the game the way a person would, through pointer events on the real input path: a hop of a
// menu die, the Quick Game button, skipping an advertisement once it may, then on each of its turns
// the dice the computer's rules pick and Roll or Pass, and the buttons of the post-game overlays.
// One step per frame, before the frame's tick. A tap that goes astray (another die, a die still
// moving) is mended on the next step: every step compares the selection with the chosen dice.
class AutoplayBot {
public:
    // Where the bot's pointer events go; in a window, SDL's queue, as a person's clicks do.
    using PointerSink = std::function<void(const ui2d::PointerEvent&)>;

    explicit AutoplayBot(GameWorld& world, PointerSink sink = {});

    void Step();
    int Taps() const { return taps_; }

private:
    void Tap(Vec2 position);
    bool TapElement(const Entity& element);
    bool PlayTurn();
    // A free die whose selection is not what the bot chose, if any.
    Entity* DieToTap() const;

    GameWorld& world_;
    PointerSink sink_;
    std::optional<Vec2> pendingUp_;
    double nextActionTime_ = 1.0;
    bool hopped_ = false;
    int taps_ = 0;
    int decidedThrow_ = -1;
    std::vector<Entity*> chosen_;
    std::map<const Entity*, int> attempts_;
    float topOffset_ = 0.7f;  // a little under half a die: on the top face, inside its edge
    bool wantsPass_ = false;
};

}  // namespace sixdice::game
