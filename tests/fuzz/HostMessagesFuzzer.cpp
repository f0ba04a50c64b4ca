// The host's decoder for what a joining device sends, in a game under way: the input is one packet
// from the joining device's link, split into messages as the host splits it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "LiveSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sixdice::fuzz::LiveSession& session = sixdice::fuzz::Session();
    sixdice::NetworkServer* server = session.Server();
    sixdice::NetworkConnection* from = session.HostSideOfClient();
    if (server == nullptr || from == nullptr) {
        return 0;
    }
    sixdice::NetworkConnection::SplitPacket(std::span<const std::uint8_t>(data, size),
                                            [&](std::span<const std::uint8_t> message) {
                                                if (server->Active() && session.HostSideOfClient() == from) {
                                                    server->HandleMessage(*from, message);
                                                }
                                            });
    session.Frame();
    return 0;
}
