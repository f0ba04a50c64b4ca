#pragma once

#include <memory>
#include <string>

#include "platform/netfw/RelayLink.h"
#include "platform/netfw/RelayTransport.h"

namespace sixdice {

// The relay's WebSocket way in (ws:// or wss://) as a link: each message is one binary frame, its first
// byte the channel and the rest the channel's bytes. The desktop's is Boost.Beast's client, all of it in
// WebSocketRelayTransport.cpp; a browser build gives this function a body over the browser's WebSocket.
std::unique_ptr<RelayLink> CreateWebSocketRelayLink(const std::string& url);

// A session's transport through the relay's WebSocket way in, for networks that pass no UDP.
class WebSocketRelayTransport final : public RelayTransport {
public:
    WebSocketRelayTransport(const std::string& url, std::string token)
        : RelayTransport(std::move(token), CreateWebSocketRelayLink(url)) {}
};

}  // namespace sixdice
