#pragma once

#include <string>

#include "platform/core/Log.h"
#include "platform/netfw/RelayLink.h"

namespace sixdice {

// A link that cannot reach the relay: opening it fails at once with the reason logged.
class UnreachableRelayLink final : public RelayLink {
public:
    explicit UnreachableRelayLink(std::string reason) : reason_(std::move(reason)) {}
    bool Open(const std::string&, std::uint16_t) override {
        Log::Error(reason_);
        return false;
    }
    void Send(std::span<const std::uint8_t>, Channel) override {}
    void Close() override {}
    bool Poll(TransportEvent&) override { return false; }
    void Flush() override {}
    std::string Name() const override { return "WebSocket"; }

private:
    std::string reason_;
};

}  // namespace sixdice
