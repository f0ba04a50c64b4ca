#pragma once

#include <functional>

#include "platform/audio/AudioOutput.h"

namespace sixdice {

// Where the interface's one-shot clips go. The game audio controller owns the output in a game, so
// the app points this at it; until then clips go straight to the current audio output.
class UiSound {
public:
    using Player = std::function<void(const AudioClipPtr& clip, float volume)>;

    // A null clip plays nothing: a page whose sounds were not authored stays silent.
    static void PlayOneShot(const AudioClipPtr& clip, float volume);
    // An empty player restores the default.
    static void SetPlayer(Player player);
};

}  // namespace sixdice
