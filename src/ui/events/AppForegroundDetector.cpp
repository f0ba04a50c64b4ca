/*
 * Sums unfocused time frame by frame and, on the first focused frame with the limit reached,
 * resets the sum and raises the channel if one is set.
 */
#include "ui/events/AppForegroundDetector.h"

#include "platform/core/Scene.h"
#include "platform/services/AppServices.h"
#include "ui/events/GameEvent.h"

namespace sixdice {

void AppForegroundDetector::Update() {
    const bool focused = AppServices::Current().HasFocus();
    if (!focused && backgroundTime < backgroundTimeout) {
        backgroundTime += GetScene().Time().realDeltaTime;
    }
    if (focused && backgroundTime >= backgroundTimeout) {
        backgroundTime = 0.0f;
        if (m_WillEnterForeground != nullptr) {
            m_WillEnterForeground->Raise();
        }
    }
}

}  // namespace sixdice
