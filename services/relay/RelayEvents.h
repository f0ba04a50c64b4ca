#pragma once

#include "ops/Metrics.h"
#include "relay/RelayRegistry.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace sixdice::services {

// Why the relay let an ENet peer go.
enum class PeerRefusal { NotAToken, UnknownToken, NoTokenInTime, OverBudget, Count };

// What the ENet side reports: counted for /metrics and logged one JSON line each. Called on the ENet
// thread; read from the HTTP threads when scraped.
class RelayEvents {
public:
    void Joined(std::uint64_t networkId, RelaySide side, const std::string& address);
    void Left(std::uint64_t networkId, RelaySide side);
    void Refused(PeerRefusal why, const std::string& address, std::uint64_t networkId = 0);
    void Expired(std::uint64_t networkId);
    void Forwarded(std::size_t bytes) {
        forwardedBytes_.fetch_add(bytes, std::memory_order_relaxed);
        forwardedPackets_.fetch_add(1, std::memory_order_relaxed);
    }
    void PeersConnected(std::size_t peers) { peers_.store(peers, std::memory_order_relaxed); }

    // The relay's series: matches held, peers, bytes and packets forwarded, joins, leaves, refusals.
    void Register(MetricsRegistry& metrics, const RelayRegistry& registry);

private:
    std::atomic<std::uint64_t> forwardedBytes_{0};
    std::atomic<std::uint64_t> forwardedPackets_{0};
    std::atomic<std::uint64_t> joins_{0};
    std::atomic<std::uint64_t> leaves_{0};
    std::atomic<std::uint64_t> expired_{0};
    std::atomic<std::size_t> peers_{0};
    std::atomic<std::uint64_t> refusals_[static_cast<int>(PeerRefusal::Count)]{};
};

// The process's relay events.
RelayEvents& RelayStats();

}  // namespace sixdice::services
