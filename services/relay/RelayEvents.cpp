/*
 * Turns relay events into relaxed atomic counters and log lines, and exposes the counters as
 * Prometheus series. Joins, leaves, refusals and expiries each bump a counter and then log one
 * line, while forwarded traffic and the peer count are only recorded. Register hands the metrics
 * registry callbacks that read the live values when sampled, and both ends meet in the one object
 * RelayStats returns.
 */
#include "relay/RelayEvents.h"

#include "ops/EventLog.h"

namespace sixdice::services {

namespace {

const char* SideName(RelaySide side) {
    return side == RelaySide::Host ? "host" : "client";
}

// The names serve both as the log's reason and as the metric's label, so changing one also renames
// a series. Count is no reason of its own and ends up as "other".
const char* RefusalName(PeerRefusal why) {
    switch (why) {
        case PeerRefusal::NotAToken:
            return "first_packet_not_a_token";
        case PeerRefusal::UnknownToken:
            return "unknown_or_used_token";
        case PeerRefusal::NoTokenInTime:
            return "no_token_in_time";
        case PeerRefusal::OverBudget:
            return "over_byte_budget";
        case PeerRefusal::Count:
            break;
    }
    return "other";
}

}  // namespace

void RelayEvents::Joined(std::uint64_t networkId, RelaySide side, const std::string& address) {
    joins_.fetch_add(1, std::memory_order_relaxed);
    ServiceLog().Info("peer_joined",
                      {{"match", std::to_string(networkId)}, {"role", SideName(side)}, {"address", address}});
}

void RelayEvents::Left(std::uint64_t networkId, RelaySide side) {
    leaves_.fetch_add(1, std::memory_order_relaxed);
    ServiceLog().Info("peer_left", {{"match", std::to_string(networkId)}, {"role", SideName(side)}});
}

void RelayEvents::Refused(PeerRefusal why, const std::string& address, std::uint64_t networkId) {
    // The reason is used as an array index, so it must be one of the values before Count.
    refusals_[static_cast<int>(why)].fetch_add(1, std::memory_order_relaxed);
    LogFields fields = {{"reason", RefusalName(why)}, {"address", address}};
    // Zero stands for a peer without a match; RandomNetworkId never yields 0, so no real match is
    // left out of the log.
    if (networkId != 0) {
        fields["match"] = std::to_string(networkId);
    }
    ServiceLog().Warning("peer_refused", fields);
}

void RelayEvents::Expired(std::uint64_t networkId) {
    expired_.fetch_add(1, std::memory_order_relaxed);
    ServiceLog().Info("match_expired", {{"match", std::to_string(networkId)}});
}

void RelayEvents::Register(MetricsRegistry& metrics, const RelayRegistry& registry) {
    using prometheus::MetricType;
    // The returned lambda refers to the member atomic itself, so it stays valid after read
    // returns, but this object must outlive the sampling.
    const auto read = [](const std::atomic<std::uint64_t>& value) {
        return [&value] { return static_cast<double>(value.load(std::memory_order_relaxed)); };
    };
    metrics.Sampled("sixdice_relay_matches", "Relay matches held", MetricType::Gauge, {},
                    [&registry] { return static_cast<double>(registry.Size()); });
    // peers_ is an atomic size_t, which need not be the same type as the atomic uint64_t that read
    // accepts, hence a lambda of its own.
    metrics.Sampled("sixdice_relay_peers", "ENet peers connected", MetricType::Gauge, {},
                    [this] { return static_cast<double>(peers_.load(std::memory_order_relaxed)); });
    metrics.Sampled("sixdice_relay_forwarded_bytes_total",
                    "Game bytes forwarded between the sides of matches", MetricType::Counter, {},
                    read(forwardedBytes_));
    metrics.Sampled("sixdice_relay_forwarded_packets_total", "Game packets forwarded between the sides",
                    MetricType::Counter, {}, read(forwardedPackets_));
    metrics.Sampled("sixdice_relay_joins_total", "Peers that presented a good token and took a seat",
                    MetricType::Counter, {}, read(joins_));
    metrics.Sampled("sixdice_relay_leaves_total", "Seated peers that left", MetricType::Counter, {},
                    read(leaves_));
    metrics.Sampled("sixdice_relay_matches_expired_total", "Matches forgotten after their idle time",
                    MetricType::Counter, {}, read(expired_));
    // One series name is registered once per reason, told apart by its label, whether or not such
    // a refusal has happened yet.
    for (int i = 0; i < static_cast<int>(PeerRefusal::Count); ++i) {
        metrics.Sampled("sixdice_relay_refusals_total", "ENet peers refused or cut off, by reason",
                        MetricType::Counter, {{"reason", RefusalName(static_cast<PeerRefusal>(i))}},
                        read(refusals_[i]));
    }
}

RelayEvents& RelayStats() {
    static RelayEvents events;
    return events;
}

}  // namespace sixdice::services
