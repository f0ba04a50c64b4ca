#pragma once

#include "platform/core/Signal.h"

namespace sixdice {

// What interface components need from the handler of each new game. The match engine's game handler
// provides it, directly or through a small adapter made where the two meet.
class IGameHandlerEvents {
public:
    virtual ~IGameHandlerEvents() = default;
    // Raised when the game's connection is lost.
    virtual Signal<>& DidDisconnect() = 0;
};

// An interface component that hooks into every new game; game setup calls it on every client.
class IGameListener {
public:
    virtual ~IGameListener() = default;
    virtual void AttachToGameHandler(IGameHandlerEvents& gameHandler) = 0;
};

}  // namespace sixdice
