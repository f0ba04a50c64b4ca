#pragma once

#include <functional>

namespace sixdice {

// What a frame tells the loop about the next one.
struct FramePace {
    bool keepGoing = true;
    // Time left of this frame's share; the desktop loop waits it out, a page leaves it to the browser.
    double spareMs = 0.0;
    // Nothing new was drawn for a while: the wait may end early on input (see RunFrameLoop).
    bool idle = false;
};

// Calls `frame` until it says stop, then `finish` once. On the desktop this paces the frames itself and
// returns after `finish`, with an idle wait handed to `waitForInput(ms)`. In a page the browser calls each
// frame when it draws, and this never returns: the caller's locals stay alive while frames run.
void RunFrameLoop(const std::function<FramePace()>& frame, const std::function<void(double)>& waitForInput,
                  const std::function<void()>& finish);

}  // namespace sixdice
