// The page's own WebSocket is not behind this link yet, so the browser build reaches no relay and says so.
#include "platform/netfw/UnreachableRelayLink.h"
#include "platform/netfw/WebSocketRelayTransport.h"

namespace sixdice {

std::unique_ptr<RelayLink> CreateWebSocketRelayLink(const std::string& url) {
    return std::make_unique<UnreachableRelayLink>(
        "WebSocketRelayLink: this build cannot reach the relay at " + url + " yet");
}

}  // namespace sixdice
