#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/FrameTask.h"

namespace sixdice {

// A WebSocket that exchanges text messages. Everything moves along in Poll, which the frame loop
// calls once a frame, on the main thread; Connect returns at once and the task waits on Connecting().
class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;

    // ws:// addresses only. The attempt is over when Connecting() is done: connected, or an error.
    virtual void Connect(const std::string& url) = 0;
    virtual const AsyncOperation& Connecting() const = 0;
    virtual bool IsOpen() const = 0;
    // Queued while open; dropped (and logged) otherwise.
    virtual void SendText(std::string text) = 0;
    // The next message received, if one has arrived.
    virtual std::optional<std::string> TryReceive() = 0;
    // The last error, empty while there is none.
    virtual const std::string& Error() const = 0;
    virtual void Close() = 0;
    virtual void Poll() = 0;

    using Factory = std::function<std::unique_ptr<WebSocketClient>()>;
};

// No network: every connection fails at once.
class NullWebSocketClient final : public WebSocketClient {
public:
    void Connect(const std::string&) override;
    const AsyncOperation& Connecting() const override { return connecting_; }
    bool IsOpen() const override { return false; }
    void SendText(std::string) override {}
    std::optional<std::string> TryReceive() override { return std::nullopt; }
    const std::string& Error() const override { return error_; }
    void Close() override {}
    void Poll() override {}

private:
    struct Done final : AsyncOperation {
        bool done = false;
        bool IsDone() const override { return done; }
    };
    Done connecting_;
    std::string error_;
};

// Boost.Beast's WebSocket over an io_context of its own that Poll runs without blocking.
std::unique_ptr<WebSocketClient> CreateBeastWebSocketClient();
// The WebSocket that reaches the network here: Beast's on the desktop.
std::unique_ptr<WebSocketClient> CreateNetworkWebSocketClient();

}  // namespace sixdice
