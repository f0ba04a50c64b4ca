#pragma once

#include "platform/core/Component.h"

namespace sixdice {

class GameEvent;

// Raises its channel when the application comes back after at least three seconds away in all;
// shorter absences add up until they reach it.
class AppForegroundDetector : public Component {
public:
    explicit AppForegroundDetector(GameEvent* willEnterForeground)
        : m_WillEnterForeground(willEnterForeground) {}

    GameEvent* m_WillEnterForeground;
    static constexpr float BACKGROUND_SECONDS = 3.0f;

    float BackgroundTime() const { return backgroundTime; }

protected:
    void Update() override;

private:
    float backgroundTime = 0.0f;
    float backgroundTimeout = BACKGROUND_SECONDS;
};

}  // namespace sixdice
