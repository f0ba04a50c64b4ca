// The joining device's decoder for what its host sends, in a game under way: the input is one packet
// from the host, split into messages as the client splits it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "LiveSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sixdice::fuzz::LiveSession& session = sixdice::fuzz::Session();
    sixdice::NetworkClient* client = session.Client();
    if (client == nullptr) {
        return 0;
    }
    sixdice::NetworkConnection::SplitPacket(std::span<const std::uint8_t>(data, size),
                                            [&](std::span<const std::uint8_t> message) {
                                                if (session.Client() == client && client->IsActive()) {
                                                    client->HandleMessage(message);
                                                }
                                            });
    session.Frame();
    return 0;
}
