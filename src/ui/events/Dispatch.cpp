/*
 * Logs the one action type it knows and reports other types as errors, without reading Value.
 */
#include "ui/events/Dispatch.h"

#include "platform/core/Log.h"

namespace sixdice {

void Dispatch::Send(const Action& _action) {
    if (_action.Type == "GAME_DID_WIN") {
        Log::Info("Game Did Win");
        return;
    }
    Log::Error("Action type " + _action.Type + " not recognized.");
}

}  // namespace sixdice
