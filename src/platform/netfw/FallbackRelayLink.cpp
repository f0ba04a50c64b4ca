/*
 * Opens one relay link and moves to a second if the first fails or stays silent. Poll makes that
 * choice: while trying_ is set it waits for Connected, and a disconnect or the timeout runs
 * FallBack. The switch therefore happens only if Poll keeps being called.
 */
#include "platform/netfw/FallbackRelayLink.h"

#include "platform/core/Log.h"

namespace sixdice {

FallbackRelayLink::FallbackRelayLink(std::unique_ptr<RelayLink> first, std::unique_ptr<RelayLink> second,
                                     std::chrono::milliseconds patience)
    : first_(std::move(first)), second_(std::move(second)), current_(first_.get()), patience_(patience) {}

bool FallbackRelayLink::Open(const std::string& address, std::uint16_t port) {
    // Kept because FallBack may open the second link long after this call returned.
    address_ = address;
    port_ = port;
    current_ = first_.get();
    failed_ = false;
    openedAt_ = std::chrono::steady_clock::now();
    trying_ = first_->Open(address, port);
    if (!trying_) {
        current_ = second_.get();
        return second_->Open(address, port);
    }
    return true;
}

void FallbackRelayLink::FallBack(const std::string& why) {
    trying_ = false;
    Log::Warning("The relay's " + first_->Name() + " way in " + why + "; trying " + second_->Name());
    first_->Close();
    current_ = second_.get();
    // Open has already returned true by now, so a failure is remembered for Poll to report once as
    // a Disconnected event.
    failed_ = !second_->Open(address_, port_);
}

void FallbackRelayLink::Send(std::span<const std::uint8_t> bytes, Channel channel) {
    current_->Send(bytes, channel);
}

void FallbackRelayLink::Close() {
    trying_ = false;
    first_->Close();
    second_->Close();
}

bool FallbackRelayLink::Poll(TransportEvent& event) {
    if (trying_) {
        if (first_->Poll(event)) {
            if (event.kind == TransportEvent::Kind::Connected) {
                trying_ = false;
                return true;
            }
            if (event.kind == TransportEvent::Kind::Disconnected) {
                FallBack("failed");
            }
        } else if (std::chrono::steady_clock::now() - openedAt_ >= patience_) {
            FallBack("did not answer within " + std::to_string(patience_.count()) + " ms");
        }
        // Other events of the first link are not passed on while it is being tried; after a
        // fallback the same call goes on to the second link.
        if (trying_) {
            return false;
        }
    }
    if (failed_) {
        failed_ = false;
        event = {TransportEvent::Kind::Disconnected, 0, Channel::Reliable, {}};
        return true;
    }
    return current_->Poll(event);
}

void FallbackRelayLink::Flush() {
    current_->Flush();
}

}  // namespace sixdice
