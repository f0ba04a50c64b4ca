/*
 * Paces frames on the calling thread: each frame reports its spare time, which is then slept
 * through or, when idle, handed to waitForInput.
 */
#include "platform/core/FrameLoop.h"

#include <chrono>
#include <thread>

namespace sixdice {

void RunFrameLoop(const std::function<FramePace()>& frame, const std::function<void(double)>& waitForInput,
                  const std::function<void()>& finish) {
    for (;;) {
        const FramePace pace = frame();
        if (!pace.keepGoing) {
            break;
        }
        // With no spare time the next frame starts at once.
        if (pace.spareMs > 0.0 && pace.idle) {
            waitForInput(pace.spareMs);
        } else if (pace.spareMs > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pace.spareMs));
        }
    }
    finish();
}

}  // namespace sixdice
