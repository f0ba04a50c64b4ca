#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sixdice {

// Where a relay match is carried and the pass that lets this side in.
struct RelayEndpoint {
    std::string address;
    std::uint16_t port = 0;
    std::string token;
    // The relay's WebSocket way in (ws:// or wss://); empty when it offers none.
    std::string websocketUrl;
};

// How the game reaches the relay: its ENet port, its WebSocket way in (for networks that pass no UDP),
// or ENet first and WebSocket when ENet gets no answer in time.
enum class RelayTransportChoice { Enet, WebSocket, Auto };

// "enet", "websocket", "auto"; nothing for any other text.
std::optional<RelayTransportChoice> ParseRelayTransportChoice(const std::string& text);

}  // namespace sixdice
