// What a WebSocket client sends the relay once its upgrade is accepted: Beast reads the frames with the
// relay's limits (a token's size until the peer is seated, then a game message's), and each message goes
// to the switchboard as the relay's socket hands it over. The other side of the match is a seated peer
// that records what reaches it: only the bytes of the client's own game frames may, unchanged and in order.
// A control frame holding "T" stands for the client's real token, which no input can know.
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "relay/RelayFrame.h"
#include "relay/RelayRegistry.h"
#include "relay/Switchboard.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace sixdice::services;

constexpr std::size_t kMaxMessageBytes = 4096;
constexpr const char* kUpgrade =
    "GET / HTTP/1.1\r\nHost: relay\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// The match's host: seated first, it keeps what the relay forwards.
class HostSide final : public RelayPeer {
public:
    void SendGame(RelayChannel channel, std::span<const std::uint8_t> bytes) override {
        forwarded.emplace_back(channel, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    void SendControl(std::string_view) override {}
    void Drop(DropReason) override { std::abort(); }  // it sends nothing and has no cause to go
    std::string Address() const override { return "host"; }

    std::deque<std::pair<RelayChannel, std::vector<std::uint8_t>>> forwarded;
};

// The fuzzed client as the relay's WebSocket side sees it.
class ClientSide final : public RelayPeer {
public:
    void SendGame(RelayChannel, std::span<const std::uint8_t>) override {}
    void SendControl(std::string_view) override {}
    void Drop(DropReason) override { dropped = true; }
    std::string Address() const override { return "client"; }

    bool dropped = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RelayRegistry registry(60000, RelayLimits{});
    RelayMatchRequest request;
    request.name = "fuzz";
    const RelayOutcome created = registry.Create(request, 0);
    const RelayOutcome joined = registry.Join(created.networkId, "", 0);
    SwitchboardOptions options;
    options.bytesPerSecond = 1 << 16;
    Switchboard board(registry, options);

    HostSide host;
    board.Connected(host, 0);
    board.Received(host, RelayChannel::Control, true,
                   {reinterpret_cast<const std::uint8_t*>(created.token.data()), created.token.size()}, 0);
    ClientSide client;

    boost::asio::io_context io;
    beast::test::stream remote(io);
    websocket::stream<beast::test::stream> ws(io);
    ws.next_layer().connect(remote);
    ws.next_layer().append(kUpgrade);
    ws.next_layer().append({reinterpret_cast<const char*>(data), size});
    remote.close();
    beast::error_code error;
    ws.read_message_max(Switchboard::MAX_TOKEN_BYTES + 1);
    ws.accept(error);
    if (error) {
        std::abort();  // the upgrade is always the same good one
    }
    board.Connected(client, 0);

    std::deque<std::vector<std::uint8_t>> sent;
    beast::flat_buffer buffer;
    std::int64_t now = 0;
    while (!client.dropped) {
        ws.read(buffer, error);
        if (error) {
            break;
        }
        const auto bytes = static_cast<const std::uint8_t*>(buffer.cdata().data());
        std::vector<std::uint8_t> message(bytes, bytes + buffer.size());
        buffer.consume(buffer.size());
        if (message.size() == 2 && message[0] == static_cast<std::uint8_t>(RelayChannel::Control) &&
            message[1] == 'T') {
            message = WriteRelayFrame(
                RelayChannel::Control,
                {reinterpret_cast<const std::uint8_t*>(joined.token.data()), joined.token.size()});
        }
        const bool wasSeated = Switchboard::Seated(client);
        if (DeliverRelayMessage(board, client, ws.got_binary(), message, now += 10)) {
            ws.read_message_max(kMaxMessageBytes + 1);
        }
        if (wasSeated && !client.dropped && message[0] != static_cast<std::uint8_t>(RelayChannel::Control)) {
            sent.emplace_back(message.begin() + 1, message.end());
        }
    }
    board.Disconnected(client, now);
    // Every forwarded message is one the client sent on a game channel, as it sent it, in order; the last
    // sent may be missing when it was the one over the budget.
    if (host.forwarded.size() > sent.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < host.forwarded.size(); ++i) {
        if (host.forwarded[i].second != sent[i]) {
            std::abort();
        }
    }
    return 0;
}
