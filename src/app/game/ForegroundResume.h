#pragma once

#include "platform/core/Component.h"

namespace sixdice {

class AppForegroundDetector;
class GameCreator;
class GameEvent;
class MyMatchMaker;

namespace game {

// What the game holds while it is away (three seconds or more in the background) and takes up again
// when it comes back: the sound is muted and restored, a search checks in at once, and happy hour
// is asked again, as the day may have changed.
class ForegroundResume : public Component {
public:
    const AppForegroundDetector* detector = nullptr;
    GameEvent* willEnterForeground = nullptr;
    GameCreator* creator = nullptr;
    MyMatchMaker* matchMaker = nullptr;

    bool Muted() const { return muted_; }

protected:
    void Start() override;
    void Update() override;

private:
    void CameBack();

    bool muted_ = false;
    float volumeBefore_ = 1.0f;
};

}  // namespace game
}  // namespace sixdice
