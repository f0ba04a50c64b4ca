#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/netfw/RelayLink.h"

namespace sixdice {

// Reaches the relay by its first link and, when that gets no answer within the patience (or fails before
// it), by its second: ENet first for the lower latency, WebSocket for networks that drop UDP. The token
// goes out only over the link that answered, so it is never spent on one that was given up.
class FallbackRelayLink final : public RelayLink {
public:
    static constexpr std::chrono::milliseconds DEFAULT_PATIENCE{3000};

    FallbackRelayLink(std::unique_ptr<RelayLink> first, std::unique_ptr<RelayLink> second,
                      std::chrono::milliseconds patience = DEFAULT_PATIENCE);

    bool Open(const std::string& address, std::uint16_t port) override;
    void Send(std::span<const std::uint8_t> bytes, Channel channel) override;
    void Close() override;
    bool Poll(TransportEvent& event) override;
    void Flush() override;
    std::string Name() const override { return current_->Name(); }

private:
    void FallBack(const std::string& why);

    std::unique_ptr<RelayLink> first_;
    std::unique_ptr<RelayLink> second_;
    RelayLink* current_;
    const std::chrono::milliseconds patience_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::chrono::steady_clock::time_point openedAt_;
    // Still waiting to hear whether the first link answers.
    bool trying_ = false;
    bool failed_ = false;
};

}  // namespace sixdice
