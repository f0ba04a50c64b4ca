#pragma once

#include "platform/audio/AudioOutput.h"

namespace sixdice {

class GameClips;

// The clips the interface plays itself: button taps, pages' paper, the results' stings.
struct UiClips {
    AudioClipPtr tap;
    AudioClipPtr paperShow;
    AudioClipPtr paperHide;
    AudioClipPtr victory;
    AudioClipPtr defeat;

    // The first variant of each family; a missing family leaves that sound silent.
    static UiClips From(const GameClips& clips);
};

}  // namespace sixdice
