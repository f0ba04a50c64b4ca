/*
 * Ends a connection attempt inside Connect itself, recording the error before marking it done.
 */
#include "platform/services/WebSocketClient.h"

namespace sixdice {

void NullWebSocketClient::Connect(const std::string&) {
    error_ = "no network in this run";
    connecting_.done = true;
}

}  // namespace sixdice
