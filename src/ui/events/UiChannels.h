#pragma once

#include "ui/events/GameEvent.h"

namespace sixdice {

// The channels the post-game overlays raise, and the return to the foreground. The app owns them for
// the whole run and adds the listeners that decide what exit and replay do.
struct UiChannels {
    GameEvent willEnterForeground{"WillEnterForegroundGameEvent"};
    GameEvent overlayShown{"OverlayShownGameEvent"};
    GameEvent overlayHidden{"OverlayHiddenGameEvent"};
    GameEvent exitButtonClick{"ExitButtonClickGameEvent"};
    GameEvent replayButtonClick{"ReplayButtonClickGameEvent"};
};

}  // namespace sixdice
