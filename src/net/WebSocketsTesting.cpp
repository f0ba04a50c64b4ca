/*
 * Runs two WebSocket exchanges as frame tasks: one sends a message and closes, the other also
 * waits for a reply. Each gets its own socket from Open and parks it in sockets_, where Update
 * polls it while the task is suspended. Both tasks set the same finished flag on success and on
 * failure, so it tells only that one of them has ended.
 */
#include "net/WebSocketsTesting.h"

#include "platform/core/Log.h"

namespace sixdice {

std::string WebSocketMessage::ToJson() const {
    const char* typeName = type == WebSocketMessageType::Echo ? "Echo" : "";
    // ordered_json keeps insertion order; plain json would sort the keys and put payload before
    // type.
    return nlohmann::ordered_json{{"type", typeName}, {"payload", payload}}.dump();
}

std::unique_ptr<WebSocketClient> WebSocketsTesting::Open() {
    std::unique_ptr<WebSocketClient> socket =
        clientFactory ? clientFactory() : std::make_unique<NullWebSocketClient>();
    socket->Connect(address);
    return socket;
}

void WebSocketsTesting::Update() {
    for (const auto& socket : sockets_) {
        socket->Poll();
    }
}

void WebSocketsTesting::SendEchoMessage() {
    StartTask(SendMessageOnce(WebSocketMessage{WebSocketMessageType::Echo, "Hello, World!"}.ToJson()),
              "SendMessageOnce");
}

void WebSocketsTesting::SendAndListen() {
    StartTask(SendMessageAndReceive(WebSocketMessage{WebSocketMessageType::Echo, "Why, hi there!"}),
              "SendMessageAndReceive");
}

FrameTask WebSocketsTesting::SendMessageOnce(std::string message) {
    sockets_.push_back(Open());
    // Refers to the heap object, not the vector's slot, so it stays valid across the waits even
    // when another task's push_back moves the pointers.
    WebSocketClient& socket = *sockets_.back();
    co_await WaitFor(socket.Connecting());
    // Nothing goes out on a socket that never opened.
    if (!socket.IsOpen()) {
        Log::Error("Error: " + socket.Error());
        finished = true;
        co_return;
    }
    socket.SendText(std::move(message));
    socket.Close();
    finished = true;
}

FrameTask WebSocketsTesting::SendMessageAndReceive(WebSocketMessage message) {
    sockets_.push_back(Open());
    WebSocketClient& socket = *sockets_.back();
    co_await WaitFor(socket.Connecting());
    if (!socket.IsOpen()) {
        Log::Error("Error: " + socket.Error());
        finished = true;
        co_return;
    }
    socket.SendText(message.ToJson());
    while (true) {
        // Messages are looked for before errors, so an echo already waiting when the socket fails
        // still counts.
        if (std::optional<std::string> text = socket.TryReceive()) {
            Log::Info("Received: " + *text);
            received.push_back(*text);
            // The echo is the whole exchange: the socket closes once it is here.
            socket.Close();
            finished = true;
            co_return;
        }
        if (!socket.Error().empty()) {
            Log::Error("Error: " + socket.Error());
            finished = true;
            co_return;
        }
        // Gives the frame back so that Update can poll the socket; without it this loop would spin
        // forever on an empty queue.
        co_await NextFrame();
    }
}

}  // namespace sixdice
