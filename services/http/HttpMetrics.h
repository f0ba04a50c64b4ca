#pragma once

#include "ops/Metrics.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sixdice::services {

// Why the server let a connection go before its client did.
enum class ConnectionClose { IdleForNewClient, AddressCap, Drain, RefusedFull, RefusedAddress };

// What the HTTP core counts: requests by route and status, their latency, the connections held and closed.
class HttpMetrics {
public:
    // `routes`: the paths served; any other path is counted under "other", so a scan of random paths
    // cannot grow the series without bound.
    HttpMetrics(MetricsRegistry& registry, const std::vector<std::string>& routes);

    void Request(std::string_view path, unsigned status, double seconds);
    void Opened() { open_.Increment(); }
    void Closed() { open_.Decrement(); }
    void ClosedEarly(ConnectionClose why);

private:
    struct Route {
        prometheus::Histogram* latency = nullptr;
        std::array<std::atomic<prometheus::Counter*>, 600> byStatus{};
    };
    Route& RouteOf(std::string_view path);

    prometheus::Family<prometheus::Counter>& requests_;
    prometheus::Family<prometheus::Histogram>& latency_;
    prometheus::Gauge& open_;
    prometheus::Family<prometheus::Counter>& closed_;
    std::unordered_map<std::string, Route> routes_;
    Route other_;
    std::mutex creating_;
};

}  // namespace sixdice::services
