#include <emscripten.h>

#include "platform/core/FrameLoop.h"

namespace sixdice {

namespace {

struct Loop {
    std::function<FramePace()> frame;
    std::function<void()> finish;
};

void RunOneFrame(void* state) {
    auto* loop = static_cast<Loop*>(state);
    if (!loop->frame().keepGoing) {
        emscripten_cancel_main_loop();
        loop->finish();
        delete loop;
    }
}

}  // namespace

void RunFrameLoop(const std::function<FramePace()>& frame, const std::function<void(double)>&,
                  const std::function<void()>& finish) {
    // Frames come with the browser's animation frames; the throw of simulate_infinite_loop leaves the
    // caller's stack as it is, so what the frame refers to there lives on.
    emscripten_set_main_loop_arg(&RunOneFrame, new Loop{frame, finish}, 0, 1);
}

}  // namespace sixdice
