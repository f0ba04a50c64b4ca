#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/services/WebSocketClient.h"

namespace sixdice {

enum class WebSocketMessageType : int { Echo = 0 };

struct WebSocketMessage {
    WebSocketMessageType type = WebSocketMessageType::Echo;
    std::string payload;

    // {"type":"Echo","payload":...}, in that order.
    std::string ToJson() const;
};

// A developer's test of WebSocket messaging against a loopback echo server.
class WebSocketsTesting : public Component {
public:
    static constexpr const char* LOCAL_API = "ws://127.0.0.1:8080";
    static constexpr const char* TEST_API = "wss://echo.websocket.org";

    // Where both operations connect; LOCAL_API unless a developer points it elsewhere.
    std::string address = LOCAL_API;
    // Makes each operation's socket; a socket that never connects when unset.
    WebSocketClient::Factory clientFactory;
    // What SendAndListen heard, in order.
    std::vector<std::string> received;
    bool finished = false;

    void SendEchoMessage();
    void SendAndListen();

protected:
    void Update() override;

private:
    std::unique_ptr<WebSocketClient> Open();
    FrameTask SendMessageOnce(std::string message);
    FrameTask SendMessageAndReceive(WebSocketMessage message);

    // Sockets stay here until the component goes, so a task's socket outlives its waits.
    std::vector<std::unique_ptr<WebSocketClient>> sockets_;
};

}  // namespace sixdice
