// The page's own WebSocket is not behind this link yet, so the browser build reaches no relay and says so.
#include "platform/core/Log.h"
#include "platform/netfw/WebSocketRelayTransport.h"

namespace sixdice {

namespace {

class UnreachableRelayLink final : public RelayLink {
public:
    explicit UnreachableRelayLink(std::string url) : url_(std::move(url)) {}

    bool Open(const std::string&, std::uint16_t) override {
        Log::Error("WebSocketRelayLink: this build cannot reach the relay at " + url_ + " yet");
        return false;
    }
    void Send(std::span<const std::uint8_t>, Channel) override {}
    void Close() override {}
    bool Poll(TransportEvent&) override { return false; }
    void Flush() override {}
    std::string Name() const override { return "WebSocket"; }

private:
    std::string url_;
};

}  // namespace

std::unique_ptr<RelayLink> CreateWebSocketRelayLink(const std::string& url) {
    return std::make_unique<UnreachableRelayLink>(url);
}

}  // namespace sixdice
