// One relay carrying 1,000 matches at once, half of them over ENet and half over WebSocket, each with a
// game's traffic: the host sends 30 poses a second (unreliable, 30 bytes) and both sides two reliable
// messages a second. Reports the relay's CPU (share of one core) and memory, and what was lost.
#include "services/RelayHarness.h"

#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <unistd.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace {

using namespace sixdice::testing;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Must stay even: even match numbers go to ENet and odd ones to WebSocket, and the send loop runs
// kMatches / 2 pairs on both. 1,000 matches make 2,000 sides, 1,000 on each transport, which fits
// under the relay's --max-peers of 4000.
constexpr int kMatches = 1000;
constexpr auto kMeasured = std::chrono::seconds(10);
constexpr int kTicksPerSecond = 30;

// Counted by channel: 0 is reliable, 1 unreliable. Both transports add to the same object, from
// the one benchmark thread, so it needs no lock.
struct Received {
    std::uint64_t reliable = 0;
    std::uint64_t unreliable = 0;
};

// Every ENet side on one client host: one socket, a peer per side.
class EnetSides {
public:
    // A side is an index into `tokens`, and peers_ keeps the same order. The connects are only
    // queued here; they complete, and the tokens go out, while Service is being called.
    EnetSides(int port, const std::vector<std::string>& tokens) : tokens_(tokens) {
        // Three channels: 0 for reliable messages, 1 for unreliable ones and 2 for the token. The
        // two zeros leave bandwidth unlimited.
        host_ = enet_host_create(nullptr, tokens.size(), 3, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            ENetPeer* peer = enet_host_connect(host_, &address, 3, 0);
            // The index itself is stored in the pointer, never dereferenced, so that the connect
            // event can find this side's token.
            peer->data = reinterpret_cast<void*>(i);
            peers_.push_back(peer);
        }
    }
    ~EnetSides() { enet_host_destroy(host_); }

    void Send(std::size_t side, std::uint8_t channel, const std::string& data) {
        ENetPacket* packet =
            enet_packet_create(data.data(), data.size(), channel == 1 ? 0 : ENET_PACKET_FLAG_RELIABLE);
        // ENet takes the packet over only when the send succeeds; after a failure it is still ours
        // and would leak.
        if (enet_peer_send(peers_[side], channel, packet) != 0) {
            enet_packet_destroy(packet);
        }
    }
    void Service(Received& received) {
        ENetEvent event;
        // A timeout of 0 keeps this from blocking: it handles what has arrived and returns, so the
        // WebSocket sides get their turn on the same thread.
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                const auto side = reinterpret_cast<std::size_t>(event.peer->data);
                ENetPacket* token =
                    enet_packet_create(tokens_[side].data(), tokens_[side].size(), ENET_PACKET_FLAG_RELIABLE);
                enet_peer_send(event.peer, 2, token);
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (event.channelID == 0) {
                    ++received.reliable;
                } else if (event.channelID == 1) {
                    ++received.unreliable;
                }
                // A received packet belongs to the receiver, whichever channel it came on.
                enet_packet_destroy(event.packet);
            }
        }
        enet_host_flush(host_);
    }

private:
    std::vector<std::string> tokens_;
    ENetHost* host_ = nullptr;
    std::vector<ENetPeer*> peers_;
};

// Every WebSocket side on one io_context.
class SocketSides {
    // Held by unique_ptr because the handlers keep a reference to it, which must survive sides_
    // growing.
    struct Side {
        explicit Side(boost::asio::io_context& io) : ws(io) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        // The front is the message being written. It stays here until its write completes, and
        // push_back on a deque does not move it.
        std::deque<std::string> outbox;
    };

public:
    // Connecting, the handshake and the token are blocking calls, so each side has sent its token
    // before the next one connects. From then on everything is asynchronous and advances only in
    // Service.
    SocketSides(int port, const std::vector<std::string>& tokens, Received& received) : received_(received) {
        for (const std::string& token : tokens) {
            auto side = std::make_unique<Side>(io_);
            beast::get_lowest_layer(side->ws).connect(
                {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
            side->ws.handshake("127.0.0.1", "/");
            side->ws.binary(true);
            // The first byte of a message is its channel, so this is the token on channel 2, as on
            // ENet. The temporary string outlives the call because the write is synchronous.
            side->ws.write(boost::asio::buffer(std::string(1, '\x02') + token));
            sides_.push_back(std::move(side));
            Read(*sides_.back());
        }
    }

    void Send(std::size_t index, std::uint8_t channel, const std::string& data) {
        Side& side = *sides_[index];
        side.outbox.push_back(std::string(1, static_cast<char>(channel)) + data);
        // A stream allows one write at a time. A size of 1 means none was running; otherwise the
        // handler of the current write sends this message in its turn.
        if (side.outbox.size() == 1) {
            Write(side);
        }
    }
    void Service() {
        // A context that has run out of work counts as stopped, and poll would then return at once
        // without running anything.
        io_.restart();
        io_.poll();
    }

private:
    void Read(Side& side) {
        // Completes with one whole message and then starts the next read, so each side has at most
        // one read pending. An error ends the chain for that side alone.
        side.ws.async_read(side.buffer, [this, &side](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            const auto* bytes = static_cast<const char*>(side.buffer.cdata().data());
            if (bytes[0] == 0) {
                ++received_.reliable;
            } else if (bytes[0] == 1) {
                ++received_.unreliable;
            }
            // Without this the next message would be appended, and bytes[0] would still be the
            // channel of the old one.
            side.buffer.consume(side.buffer.size());
            Read(side);
        });
    }
    void Write(Side& side) {
        side.ws.async_write(boost::asio::buffer(side.outbox.front()),
                            [this, &side](beast::error_code error, std::size_t) {
                                side.outbox.pop_front();
                                if (!error && !side.outbox.empty()) {
                                    Write(side);
                                }
                            });
    }

    // Declared before sides_, so that the streams are destroyed before the context they use.
    boost::asio::io_context io_;
    Received& received_;
    std::vector<std::unique_ptr<Side>> sides_;
};

// User and system time of a process, in seconds.
double CpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name, field 2, stands in parentheses and may itself hold spaces or parentheses.
    // Reading starts past the last one, at field 3, which is why the loop counts from 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        // Fields 14 and 15 are the user and system time in clock ticks: at 100 ticks a second, 150
        // and 50 give 2.0 seconds.
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMegabytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The kernel gives the value in kB, and stod skips the blanks before it and stops at
            // the unit: 51200 kB becomes 50. Without such a line the result is 0.
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void BM_RelayThousandMatches(benchmark::State& state) {
    RelayServer relay({"--websocket-listen", "127.0.0.1:0", "--create-burst", "100000",
                       "--matches-per-address", "100000", "--max-peers", "4000", "--threads", "2"});
    std::vector<std::string> enetTokens;
    std::vector<std::string> socketTokens;
    for (int i = 0; i < kMatches; ++i) {
        const auto created = relay.Create("load " + std::to_string(i));
        const auto joined = relay.Join(created.value("networkId", ""));
        auto& tokens = i % 2 == 0 ? enetTokens : socketTokens;
        // Tokens go in as pairs, so in either list the creator of match m is side 2m and the one
        // who joined is side 2m + 1. The send loop relies on this order.
        tokens.push_back(created.value("token", ""));
        tokens.push_back(joined.value("token", ""));
    }
    Received received;
    EnetSides enet(relay.EnetPort(), enetTokens);
    SocketSides sockets(relay.WebSocketPort(), socketTokens, received);
    // Three seconds for the ENet connects and the tokens of both transports to get through before
    // anything is measured.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settle) {
        enet.Service(received);
        sockets.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clears the counts in place; `sockets` holds a reference to this object and goes on adding to
    // it.
    received = {};
    const std::string pose(30, 'p');
    const std::string message(40, 'm');
    std::uint64_t sentReliable = 0;
    std::uint64_t sentUnreliable = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds(relay.Process().Pid());
        const auto start = std::chrono::steady_clock::now();
        auto nextTick = start;
        // 300 ticks. With 500 matches on each transport that makes 300,000 poses.
        for (int tick = 0; tick < kTicksPerSecond * static_cast<int>(kMeasured.count()); ++tick) {
            for (std::size_t match = 0; match < kMatches / 2; ++match) {
                enet.Send(2 * match, 1, pose);
                sockets.Send(2 * match, 1, pose);
                sentUnreliable += 2;
                // Each match comes up every 15 ticks, twice a second. Adding the match number
                // spreads them out: tick 0 serves matches 0, 15, 30 and so on, 34 of the 500,
                // instead of all at once. The whole run sends 40,000 reliable messages.
                if ((tick + match) % (kTicksPerSecond / 2) == 0) {
                    for (std::size_t side = 0; side < 2; ++side) {
                        enet.Send(2 * match + side, 0, message);
                        sockets.Send(2 * match + side, 0, message);
                        sentReliable += 2;
                    }
                }
            }
            // Advances from the planned time, not from now, so a late tick is made up by the
            // following ones. The division gives 33 ms, so 300 ticks take 9.9 seconds.
            nextTick += std::chrono::milliseconds(1000 / kTicksPerSecond);
            // Runs at least once even when the tick is already late; otherwise a slow run would
            // queue messages without ever servicing the sockets.
            do {
                enet.Service(received);
                sockets.Service();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            } while (std::chrono::steady_clock::now() < nextTick);
        }
        // What is still on its way comes in.
        const auto drain = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < drain) {
            enet.Service(received);
            sockets.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Includes the two seconds of draining, so the CPU share and the message rate are averages
        // over about 11.9 seconds, not over the sending alone.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["relay_cpu_percent"] = 100.0 * (CpuSeconds(relay.Process().Pid()) - cpuBefore) / wall;
        state.counters["relay_rss_mb"] = ResidentMegabytes(relay.Process().Pid());
        // One arrival is expected for each send. The min keeps the unsigned difference from
        // wrapping around should more arrive than was sent.
        state.counters["reliable_lost"] =
            static_cast<double>(sentReliable - std::min(sentReliable, received.reliable));
        state.counters["unreliable_lost_percent"] =
            100.0 * static_cast<double>(sentUnreliable - std::min(sentUnreliable, received.unreliable)) /
            static_cast<double>(sentUnreliable);
        state.counters["messages_per_second"] = static_cast<double>(sentReliable + sentUnreliable) / wall;
    }
}

// One iteration, because the sent and received totals are not reset between iterations. Real time
// is used since this thread mostly sleeps and its own CPU time would say little.
BENCHMARK(BM_RelayThousandMatches)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
